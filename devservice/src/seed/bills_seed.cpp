#include "seed/bills_seed.h"

#include <map>

#include "domain/dashboard_figures.h"
#include "handlers/bills_engine.h"
#include "seed/receipts_seed.h"
#include "store/billing_month_repository.h"
#include "store/bills_repository.h"

namespace dv::seed {

void seed_bills(store::Database& db, std::int64_t tenant_id, const std::string& today, std::int64_t now) {
  using domain::Month;
  store::BillsRepository bills(db);
  store::BillingMonthRepository months(db);
  const auto working = Month::of_date(today).plus(-1);
  // The register's debtors stay the debtors: they stop paying two months before the working month, so
  // their debt is past the due date and the grace days; every third of them stopped paying four months
  // before, so part of its debt is older than 90 days.
  std::map<std::int64_t, int> last_paid_back;  // unit → the latest month (counted back) it still pays
  int debtors = 0;
  for (const auto& [id, bani] : bills.balances(tenant_id))
    if (bani > 0) last_paid_back[id] = ++debtors % 3 == 2 ? 5 : 3;

  // The four months before the working month: their hand-made charges and the receipts that paid
  // them give way to generated lists and recorded payments.
  int receipt = 2400;
  for (int back = 4; back >= 1; --back) {
    const auto m = working.plus(-back);
    const auto next = m.plus(1);
    bills.drop_hand_made(tenant_id, m.first_day(), m.last_day(), true);
    bills.drop_hand_made(tenant_id, next.first_day(), next.last_day(), false);
    handlers::bills::GenerateAsk ask;
    ask.tenant_id = tenant_id;
    ask.year = m.year;
    ask.month = m.month;
    ask.issue_date = m.last_day();
    ask.now = now;
    ask.notify = false;
    handlers::bills::generate(db, ask);
    for (const auto& b : bills.period(tenant_id, m.year, m.month, today)) {
      if (auto it = last_paid_back.find(b.apartment_id); it != last_paid_back.end() && back < it->second) continue;
      if (b.rest() <= 0) continue;
      // Paid in cash at the desk (the bank book keeps only its own seeded movements).
      const auto due = b.money.due();
      const domain::bills::Kinds rest{due.maintenance - b.paid.maintenance, due.arrears - b.paid.arrears,
                                      due.penalties - b.paid.penalties, due.rolling - b.paid.rolling,
                                      due.repair - b.paid.repair};
      seed_receipt(db, tenant_id, b.apartment_id, rest, receipt, next.key() + "-15",
                   "cash", now);
    }
  }
  // The working month is left to generate: its hand-made charge and the receipts of the month after
  // that paid it go too, so generating it charges the month once. Each balance is then what its sheet
  // adds up to, which is what its open lists leave unpaid (less any advance).
  const auto after = working.plus(1);
  bills.drop_hand_made(tenant_id, working.first_day(), working.last_day(), true);
  bills.drop_hand_made(tenant_id, after.first_day(), after.last_day(), false);
  bills.balances_from_sheets(tenant_id);
  // The two oldest generated months are closed in accounting.
  for (int back = 4; back >= 3; --back) {
    const auto m = working.plus(-back);
    months.set_period_status(tenant_id, m.year, m.month, "closed", now);
  }

  // Staff: an administrator on a labour contract with the working month's payroll, and a cleaner on a
  // civil convention whose pay still comes from the contract.
  store::EmployeeRow admin{0, "Ion", "Vasilescu", std::string("Administrator"), "full_time", 300000, true};
  store::EmployeeRow cleaner{0, "Maria", "Enache", std::string("Îngrijitor"), "civil_convention", 185000, true};
  const auto admin_id = months.add_employee(tenant_id, admin);
  months.add_employee(tenant_id, cleaner);
  months.set_payroll(tenant_id, admin_id, working.year, working.month, 312050);
}

}  // namespace dv::seed
