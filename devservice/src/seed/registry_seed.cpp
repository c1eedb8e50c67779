/*
 * Seeds an association's registry: five utility types, ten expense columns, and an account sheet
 * for each active apartment. Three of the utility types are linked to the columns billed by
 * consumption or by shares. The columns get consecutive display orders, and every non-fund column
 * is penalizable. Each sheet charges maintenance at the end of each past month and pays it on the
 * 15th of the following month. It then closes on the 5th of the current month with entries that
 * bring it to the apartment's stored balance when that balance is below one month's charge.
 */
#include "seed/registry_seed.h"

#include <cstdio>
#include <vector>

#include "store/apartments_write_repository.h"
#include "store/expense_categories_repository.h"

namespace dv::seed {

namespace {

// Indexed by month minus one.
const char* kMonths[] = {"ianuarie", "februarie", "martie",     "aprilie",   "mai",       "iunie",
                         "iulie",    "august",    "septembrie", "octombrie", "noiembrie", "decembrie"};

std::string month_end(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February gets 29 days whenever the year is divisible by 4. For example, 2024-02 gives
  // 2024-02-29.
  int d = days[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, d);
  return buf;
}

std::string mid_month(int year, int month) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-15", year, month);
  return buf;
}

}  // namespace

void seed_registry(store::Database& db, std::int64_t tenant_id, const std::string& today) {
  store::ExpenseCategoriesRepository columns(db);
  auto type = [&](const char* name, const char* unit) {
    // Returns the new type's id. Gas and electricity are created but no column below refers to
    // them.
    return columns.create_utility_type({0, tenant_id, name, std::string(unit)});
  };
  const auto cold = type("Apă rece", "mc");
  const auto hot = type("Apă caldă", "mc");
  const auto heat = type("Căldură", "kWh");
  type("Gaz", "mc");
  type("Energie electrică", "kWh");

  struct Column {
    const char* name;
    const char* method;
    std::optional<std::int64_t> utility;
    std::optional<double> tariff;
    const char* group;
    bool fund;
    bool active;
  };
  const Column list[] = {
      {"Întreținere", "per_apartment", std::nullopt, std::nullopt, "Administrare", false, true},
      {"Apă rece", "per_consumption", cold, 12.5, "Utilități", false, true},
      {"Apă caldă", "per_consumption", hot, 38.75, "Utilități", false, true},
      {"Căldură", "per_shares", heat, std::nullopt, "Utilități", false, true},
      {"Salubritate", "per_person", std::nullopt, std::nullopt, "Utilități", false, true},
      {"Energie electrică părți comune", "per_apartment", std::nullopt, std::nullopt, "Utilități", false, true},
      {"Salarii", "per_apartment", std::nullopt, std::nullopt, "Administrare", false, true},
      {"Fond de rulment", "per_quota", std::nullopt, std::nullopt, "Fonduri", true, true},
      {"Fond de reparații", "per_quota", std::nullopt, std::nullopt, "Fonduri", true, true},
      {"Curățenie scară", "per_apartment", std::nullopt, std::nullopt, "Administrare", false, false},
  };
  int order = 1;
  for (const auto& c : list) {
    store::ExpenseCategoryRow row;
    row.tenant_id = tenant_id;
    row.name = c.name;
    row.distribution_method = c.method;
    row.utility_type_id = c.utility;
    row.tariff = c.tariff;
    row.group_name = std::string(c.group);
    row.is_fund = c.fund;
    row.is_active = c.active;
    // Fund columns are never penalizable; every other column is.
    row.penalizable = !c.fund;
    // Display orders run from 1 to 10 in list order, inactive columns included.
    row.display_order = order++;
    columns.create(row);
  }

  // Account sheets: monthly maintenance, the receipt that paid the month before, and for a few
  // units a penalty or a balance correction. Unit "1" has a long history (more than 40 entries).
  store::ApartmentsWriteRepository ledger(db);
  // Ordering by id fixes the sequence in which units take receipt numbers.
  auto st = db.prepare("SELECT id, number, balance_bani FROM apartments WHERE tenant_id = ? AND is_active = 1 ORDER BY id");
  st.bind(1, tenant_id);
  struct Unit {
    std::int64_t id;
    std::string number;
    std::int64_t balance;
  };
  std::vector<Unit> units;
  while (st.step()) units.push_back({st.integer(0), st.text(1), st.integer(2)});

  const int year = std::stoi(today.substr(0, 4));
  const int month = std::stoi(today.substr(5, 2));
  // A single counter is shared by all units, so receipt numbers run on from 1200 across sheets.
  int receipt = 1200;
  for (const auto& u : units) {
    // Unit "1" gets 30 months of history, and every other unit gets 6.
    const int months = u.number == "1" ? 30 : 6;
    // The charge varies by unit id. For example, id 10 gives 18000 + 3 × 2345 = 25035 bani.
    const std::int64_t monthly = 18000 + (u.id % 7) * 2345;
    for (int back = months; back >= 1; --back) {
      int y = year;
      int m = month - back;
      // This wraps into earlier years. For example, current month 3 with back = 4 gives m = -1,
      // then 11 of the previous year.
      while (m < 1) {
        m += 12;
        --y;
      }
      ledger.add_ledger_entry(tenant_id, u.id,
                              {0, month_end(y, m), std::string("Întreținere ") + kMonths[m - 1] + " " + std::to_string(y),
                               monthly, 0});
      // Every charged month except the last is paid by a receipt on the 15th of the next month.
      // After the loop the sheet therefore owes exactly one month's charge.
      if (back > 1) {
        int py = m == 12 ? y + 1 : y;
        int pm = m == 12 ? 1 : m + 1;
        ledger.add_ledger_entry(tenant_id, u.id,
                                {0, mid_month(py, pm), "Chitanța nr. " + std::to_string(receipt++), 0, monthly});
      }
    }
    // The last month is paid so that the sheet ends at the balance; a debt above one month's
    // maintenance is carried in as the opening balance.
    char paid[16];
    std::snprintf(paid, sizeof paid, "%04d-%02d-%02d", year, month, 5);
    // A zero or credit balance pays that last month in full. A credit balance, say -5000, also
    // adds a 5000 payment as a correction, so the sheet ends 5000 in credit.
    if (u.balance <= 0) {
      ledger.add_ledger_entry(tenant_id, u.id, {0, paid, "Chitanța nr. " + std::to_string(receipt++), 0, monthly});
      if (u.balance < 0)
        ledger.add_ledger_entry(tenant_id, u.id, {0, paid, "Plată în avans (corecție de sold)", 0, -u.balance});
    } else if (u.balance < monthly) {
      ledger.add_ledger_entry(tenant_id, u.id,
                              {0, paid, "Chitanța nr. " + std::to_string(receipt++) + " (plată parțială)", 0,
                               monthly - u.balance});
    }
  }
}

}  // namespace dv::seed
