#include "seed/bills_seed.h"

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
  // The register's balances are the demo's; the lists and receipts below tell how they came about on
  // the account sheets, so the balances are put back once the sheets are written.
  const auto balances = bills.balances(tenant_id);

  // The four months before the working month: their hand-made charges and the receipts that paid
  // them give way to generated lists and recorded payments. Units in debt stop paying two months
  // before the working month, so their debt is past the due date and the grace days.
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
      std::int64_t balance = 0;
      for (const auto& [id, bani] : balances)
        if (id == b.apartment_id) balance = bani;
      if (balance > 0 && back <= 2) continue;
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
  for (const auto& [id, bani] : balances) bills.set_balance(id, bani);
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
