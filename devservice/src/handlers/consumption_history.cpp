// GET /consumption-history: an apartment's consumption month by month per utility over the last
// months (up to the current one), with the indexes when one meter was read, the building's average
// per apartment, the utility's tariff and the estimated cost, and the months billed on a convention.
// Residents read only their own apartments.
#include <algorithm>
#include <map>

#include "app/service.h"
#include "domain/conventions.h"
#include "handlers/config_access.h"
#include "handlers/consumption_conventions_handlers.h"
#include "handlers/convention_quantities.h"
#include "handlers/meters_rules.h"
#include "http/access.h"
#include "http/query.h"
#include "store/apartments_repository.h"
#include "store/consumption_history_repository.h"
#include "store/expense_categories_repository.h"
#include "store/meters_conventions_repository.h"

namespace dv::handlers {

using http::HttpError;
using nlohmann::json;
namespace cv = domain::conventions;

namespace {

constexpr std::int64_t kDefaultMonths = 12;
constexpr std::int64_t kLongestMonths = 36;

// consumption (thousandths) × tariff (ten-thousandths of a leu) in bani, halves up.
std::int64_t cost_bani(std::int64_t consumption_e3, std::int64_t tariff_e4) {
  // Thousandths times ten-thousandths gives ten-millionths of a leu. Dividing by 100000 turns that
  // into bani. For example, 12345 (12.345) × 56789 (5.6789 lei) = 701060205, and (701060205 +
  // 50000) / 100000 = 7011 bani, or 70.11 lei.
  const auto product = consumption_e3 * tariff_e4;  // 10^-7 lei
  // Negative products are rounded on their magnitude, so halves move away from zero on both signs.
  return product >= 0 ? (product + 50000) / 100000 : -((-product + 50000) / 100000);
}

json number_or_null(const std::optional<std::int64_t>& e3) {
  return e3 ? json(meter_rules::quantity_json(*e3)) : json(nullptr);
}

// One row of the reply. `index` is a month count (year × 12 + month − 1), `type` is the utility
// type id, and `source` becomes reading_type.
struct Month {
  std::int64_t index = 0;
  std::int64_t type = 0;
  std::int64_t consumption_e3 = 0;
  std::optional<std::int64_t> index_e3, previous_e3;
  std::string source;
};

}  // namespace

Reply consumption_history(Service& service, const Request& req) {
  auto caller = http::require_user(service, req);
  auto access = http::require_tenant(service, req, caller);
  json errors = json::object();
  const auto apartment_id = http::query_integer(req, "apartment_id", errors);
  const auto asked = http::query_integer(req, "months", errors);
  if (!apartment_id) throw HttpError(422, "Alege apartamentul.");
  const auto months = std::clamp<std::int64_t>(asked.value_or(kDefaultMonths), 1, kLongestMonths);
  std::optional<std::int64_t> only;
  // A resident's own user id is passed to the apartment lookup. Anyone else needs the
  // meters.validate permission. A failed lookup answers 403 with a passed id and 404 without one.
  if (!access.platform_admin && access.role == "resident") only = caller.user.id;
  else config::require_permission(access, "meters.validate");
  if (!store::ApartmentsRepository(service.db()).find(access.tenant.id, *apartment_id, only))
    throw HttpError(only ? 403 : 404, only ? config::kRefused : "Apartamentul nu a fost găsit.");

  auto& db = service.db();
  const auto tenant = access.tenant.id;
  const auto today = meter_rules::today(service);
  // Turns the YYYY-MM prefix of today into the same month count as Month::index. With months = 12,
  // `from` is `to` − 11, so the range covers twelve months including the current one.
  const auto to = std::stoll(today.substr(0, 4)) * 12 + std::stoll(today.substr(5, 2)) - 1;
  const auto from = to - months + 1;
  store::ConsumptionHistoryRepository history(db);

  std::vector<Month> rows;
  // Marks each (month, utility) pair that has a recorded row, so the convention pass below adds no
  // second row for it.
  std::map<std::pair<std::int64_t, std::int64_t>, bool> read;
  for (const auto& r : history.apartment_months(tenant, *apartment_id, from, to)) {
    Month m{r.year * 12 + r.month - 1, r.utility_type_id, r.consumption_e3, std::nullopt, std::nullopt, r.source};
    // Indexes mean something for one meter only; two meters of a type show their summed consumption.
    if (r.meters == 1 && r.index_e3) {
      m.index_e3 = r.index_e3;
      // The previous index is derived rather than read: a current index of 150.000 with a
      // consumption of 12.000 gives 138.000.
      m.previous_e3 = *r.index_e3 - r.consumption_e3;
    }
    read[{m.index, m.type}] = true;
    rows.push_back(std::move(m));
  }
  // Months without a reading that a convention billed.
  store::ConventionsRepository conventions(db);
  for (auto i = from; i <= to; ++i) {
    std::map<std::int64_t, bool> seen;
    // Conventions are looked up as in force on the first day of each month, so a convention counts
    // for a month if it applies on that month's first day.
    for (const auto& c : conventions.in_force(tenant, *apartment_id, cv::first_day(i))) {
      const auto type = c.rule.utility_type_id;
      // `seen` keeps only the first convention returned for a utility in a month. Utilities
      // already read in that month are skipped.
      if (read.count({i, type}) || seen[type]) continue;
      seen[type] = true;
      // The month count is split back into a year and a 1-based month. A rule that yields no
      // quantity adds no row.
      if (auto q = convention_quantities::quantity(db, tenant, *apartment_id, c.rule, i / 12, i % 12 + 1))
        rows.push_back({i, type, *q, std::nullopt, std::nullopt, "convention"});
    }
  }
  // Newest month first, and within a month by ascending utility id.
  std::sort(rows.begin(), rows.end(), [](const Month& a, const Month& b) {
    return a.index != b.index ? a.index > b.index : a.type < b.type;
  });

  const auto averages = history.building_months(tenant, *apartment_id, from, to);
  const auto tariffs = history.tariffs_e4(tenant);
  std::map<std::int64_t, store::UtilityTypeRow> types;
  for (const auto& t : store::ExpenseCategoriesRepository(db).utility_types(tenant)) types[t.id] = t;
  json data = json::array();
  for (const auto& m : rows) {
    const auto t = types.find(m.type);
    const auto avg = averages.find({m.index, m.type});
    const auto tariff = tariffs.find(m.type);
    json row = {{"period_year", m.index / 12},
                {"period_month", m.index % 12 + 1},
                {"utility_type_id", m.type},
                {"utility_name", t == types.end() ? json("Contor") : json(t->second.name)},
                {"utility_unit", t == types.end() || !t->second.unit ? json("mc") : json(*t->second.unit)},
                {"total_consumption", meter_rules::quantity_json(m.consumption_e3)},
                {"current_index", number_or_null(m.index_e3)},
                {"previous_index", number_or_null(m.previous_e3)},
                {"building_average", nullptr},
                {"apartment_count", 0},
                {"tariff", nullptr},
                {"estimated_cost", nullptr},
                {"reading_type", m.source}};
    if (avg != averages.end() && avg->second.apartments > 0) {
      const auto n = avg->second.apartments;
      // Average per apartment, rounded half up by adding n/2 before the integer division. For
      // example, 1000 over 3 apartments gives (1000 + 1) / 3 = 333.
      const auto mean = (avg->second.consumption_e3 + n / 2) / n;
      row["building_average"] = meter_rules::quantity_json(mean);
      row["apartment_count"] = n;
    }
    if (tariff != tariffs.end()) {
      // The tariff is stored in ten-thousandths of a leu and the cost in bani. Without a tariff,
      // both fields stay null.
      row["tariff"] = static_cast<double>(tariff->second) / 10000.0;
      row["estimated_cost"] = static_cast<double>(cost_bani(m.consumption_e3, tariff->second)) / 100.0;
    }
    data.push_back(std::move(row));
  }
  return {200, {{"data", data}}};
}

}  // namespace dv::handlers
