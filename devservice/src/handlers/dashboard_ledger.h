// What the dashboard and the analyses share: who may read the association's figures, the working
// month, and the debts read from the account sheets (each balance laid over the newest charges).
#pragma once

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/service.h"
#include "domain/clock.h"
#include "domain/dashboard_figures.h"
#include "http/access.h"
#include "http/server.h"
#include "store/dashboard_repository.h"

namespace dv::handlers::dashboard {

inline nlohmann::json lei_amount(std::int64_t bani) { return static_cast<double>(bani) / 100.0; }

// The roles that see the administration menu read the association's figures; residents get 403.
inline void require_staff(const http::TenantAccess& access) {
  static const std::set<std::string> kStaff = {"admin",     "president", "accountant", "committee_member",
                                               "censor",    "cenzor",    "vice_president", "secretary",
                                               "treasurer"};
  if (!access.platform_admin && !kStaff.count(access.role))
    throw http::HttpError(403, "Nu ai acces la cifrele asociației.");
}

inline std::string today_date(app::Service& service) { return domain::bucharest_date(service.clock().now()); }

using domain::working_month;

// A share in percent with one decimal.
inline double percent(std::int64_t part, std::int64_t whole) {
  return std::round(static_cast<double>(part) * 1000.0 / static_cast<double>(whole)) / 10.0;
}

struct Debts {
  std::vector<store::UnitBalanceRow> units;
  std::map<std::int64_t, std::vector<domain::UnpaidCharge>> unpaid;  // the debtors only
  std::int64_t outstanding_bani = 0;
  std::int64_t debtors = 0;

  // What the debtors still owe of the charges dated in `month`.
  std::int64_t unpaid_in(const domain::Month& month) const {
    std::int64_t sum = 0;
    const auto key = month.key();
    for (const auto& [id, list] : unpaid)
      for (const auto& c : list)
        if (!c.carried_in && c.date.compare(0, 7, key) == 0) sum += c.unpaid_bani;
    return sum;
  }
};

// Two queries whatever the number of apartments: the balances, then every debtor's charges.
inline Debts read_debts(store::DashboardRepository& repo, std::int64_t tenant_id, const std::string& today_date) {
  Debts d;
  d.units = repo.active_units(tenant_id);
  std::map<std::int64_t, std::vector<domain::SheetCharge>> charges;
  for (const auto& c : repo.debtor_charges(tenant_id)) charges[c.apartment_id].push_back({c.date, c.amount_bani});
  for (const auto& u : d.units) {
    // Whole bani: one ban owed is already more than 0,005 lei.
    if (u.balance_bani <= 0) continue;
    const auto& list = charges[u.id];
    d.unpaid[u.id] = domain::unpaid_charges(list, u.balance_bani, list.empty() ? today_date : list.front().date);
    d.outstanding_bani += u.balance_bani;
    ++d.debtors;
  }
  return d;
}

}  // namespace dv::handlers::dashboard
