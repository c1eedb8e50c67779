// The dashboard's figures and analyses on a small fixture (the six-unit association rewritten to a
// settled unit, a unit in credit and one debtor whose debt spans every age), the settlement rule in
// worked examples, and who may read what.
#include <tuple>

#include "domain/dashboard_figures.h"
#include "service_fixture.h"
#include "store/database.h"

namespace dv::test {
namespace {

using domain::Month;
using domain::SheetCharge;

// A positive balance is read as the newest charges still owed, because payments settle the oldest
// first. With charges of 100, 200 and 300, a balance of 350 leaves the 300 whole and 50 of the 200
// owed. A balance of zero or below owes nothing. Any amount above the sheet's 600 is reported as
// carried in from before the sheet.
TEST(DashboardFigures, BalanceSettlesTheOldestChargesFirst) {
  const std::vector<SheetCharge> sheet = {{"2026-01-31", 100}, {"2026-02-28", 200}, {"2026-03-31", 300}};
  struct Case {
    const char* name;
    std::int64_t balance;
    std::vector<std::int64_t> unpaid;
    std::int64_t carried_in;
  };
  const Case cases[] = {
      {"settled", 0, {0, 0, 0}, 0},
      {"credit owes nothing", -50, {0, 0, 0}, 0},
      {"part of the newest", 120, {0, 0, 120}, 0},
      {"newest whole, part of the next", 350, {0, 50, 300}, 0},
      {"every charge", 600, {100, 200, 300}, 0},
      {"more than the sheet was carried in", 650, {100, 200, 300}, 50},
  };
  for (const auto& c : cases) {
    const auto s = domain::settle_oldest_first(sheet, c.balance);
    EXPECT_EQ(s.unpaid_bani, c.unpaid) << c.name;
    EXPECT_EQ(s.carried_in_bani, c.carried_in) << c.name;
  }
  // The 50 carried in becomes an extra entry at the front, flagged carried_in and dated with the
  // third argument. That is why a sheet of three charges returns four entries.
  const auto owed = domain::unpaid_charges(sheet, 650, "2025-12-01");
  ASSERT_EQ(owed.size(), 4u);
  EXPECT_TRUE(owed.front().carried_in);
  EXPECT_EQ(owed.front().date, "2025-12-01");
}

// Bucket bounds are inclusive, so 30, 60 and 90 days stay in the lower bucket and only 91 reaches
// 91+. days_between counts calendar days across month ends: 2026-02-28 to 2026-03-16 is 1 + 15 =
// 16, and 2025-12-31 to 2026-03-01 is 31 + 28 + 1 = 60. Month arithmetic crosses years in both
// directions, so 2026-03 less 27 months is 2023-12. of_date takes a whole date or a year and
// month, and last_day knows leap Februaries.
TEST(DashboardFigures, AgeBucketsAndMonths) {
  const std::tuple<std::int64_t, const char*> ages[] = {
      {0, "0-30"}, {30, "0-30"}, {31, "31-60"}, {60, "31-60"}, {61, "61-90"}, {90, "61-90"}, {91, "91+"}};
  for (const auto& [days, bucket] : ages) EXPECT_STREQ(domain::age_bucket(days), bucket) << days;
  EXPECT_EQ(domain::days_between("2026-02-28", "2026-03-16"), 16);
  EXPECT_EQ(domain::days_between("2025-12-31", "2026-03-01"), 60);
  EXPECT_EQ(Month::of_date("2026-01-15").plus(-1).key(), "2025-12");
  EXPECT_EQ(Month::of_date("2026-03").plus(-27).key(), "2023-12");
  EXPECT_EQ(Month::of_date("2025-11").plus(14).key(), "2027-01");
  EXPECT_EQ(Month::of_date("2024-02").last_day(), "2024-02-29");
  EXPECT_EQ(Month::of_date("2026-02").label(), "februarie 2026");
}

// Today is 2026-03-16, so the working month is February 2026.
class DashboardTest : public ServiceTest {
 protected:
  // Rebuilds tenant 2's money inside one transaction: its ledger, balances, provider payments and
  // invoices are deleted and the entries below are written. Amounts are in bani, so 10000 is 100
  // lei. The resulting balances are 0 for unit 1, and −25 lei for unit 2, which has three lists
  // paid plus a 25 lei advance. Unit 3 stands at 480 lei: five lists of 120 lei less one payment
  // of 120 lei.
  void SetUp() override {
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
    auto& db = service->db();
    store::Transaction tx(db);
    db.exec("DELETE FROM apartment_ledger WHERE tenant_id = 2");
    db.exec("UPDATE apartments SET balance_bani = 0 WHERE tenant_id = 2");
    db.exec("DELETE FROM provider_payments WHERE tenant_id = 2");
    db.exec("DELETE FROM provider_invoices WHERE tenant_id = 2");
    // Runs a query on each call to look the apartment up by its number within tenant 2.
    auto id_of = [&](const char* number) {
      auto st = db.prepare("SELECT id FROM apartments WHERE tenant_id = 2 AND number = ?");
      st.bind(1, number);
      st.step();
      return st.integer(0);
    };
    auto entry = [&](const char* number, const char* date, std::int64_t debit, std::int64_t credit) {
      auto st = db.prepare(
          "INSERT INTO apartment_ledger (tenant_id, apartment_id, entry_date, description, debit_bani, credit_bani) "
          "VALUES (2, ?, ?, ?, ?, ?)");
      // The description is chosen by whether the entry carries a debit: charges read as
      // maintenance lists, payments as receipts.
      st.bind(1, id_of(number)).bind(2, date).bind(3, debit > 0 ? "Întreținere" : "Chitanța nr. 1");
      st.bind(4, debit).bind(5, credit);
      st.run();
      // Moves the stored balance_bani by debit minus credit with every entry. After setup it
      // therefore equals the ledger's debits minus credits, which the register and the key figures
      // are compared against.
      auto b = db.prepare("UPDATE apartments SET balance_bani = balance_bani + ? WHERE id = ?");
      b.bind(1, debit - credit).bind(2, id_of(number));
      b.run();
    };
    // "1" settled, "2" in credit by 25 lei, "3" owes four monthly lists of 120 lei.
    for (const char* n : {"1", "2"}) {
      for (const char* d : {"2025-12-31", "2026-01-31", "2026-02-28"}) entry(n, d, 10000, 0);
      for (const char* d : {"2026-01-15", "2026-02-15", "2026-03-05"}) entry(n, d, 0, 10000);
    }
    entry("2", "2026-03-05", 0, 2500);
    for (const char* d : {"2025-10-31", "2025-11-30", "2025-12-31", "2026-01-31", "2026-02-28"}) entry("3", d, 12000, 0);
    entry("3", "2025-11-15", 0, 12000);
    // Kept so later tests can reach unit 3 by its id.
    unit3 = id_of("3");
    // Provider invoices: 1.000 lei of which 400 paid, and a cancelled one that owes nothing.
    db.exec("INSERT INTO provider_invoices (tenant_id, provider_id, expense_category_id, invoice_number, year, month, "
            "issue_date, due_date, amount_total_bani, amount_paid_bani, status, created_at, updated_at) "
            "SELECT 2, (SELECT MIN(id) FROM providers WHERE tenant_id = 2), (SELECT MIN(id) FROM expense_categories "
            "WHERE tenant_id = 2), 'F1', 2026, 2, '2026-02-10', '2026-03-01', 100000, 40000, 'partial', 0, 0");
    // F1 above is due on 2026-03-01, before the service's 16 March, and still owes 600 lei, which
    // makes it the one overdue supplier invoice. This cancelled F2 has no due date and no paid
    // amount, and its 500 lei must stay out of supplier debt and expenses.
    db.exec("INSERT INTO provider_invoices (tenant_id, provider_id, expense_category_id, invoice_number, year, month, "
            "issue_date, amount_total_bani, status, created_at, updated_at) "
            "SELECT 2, (SELECT MIN(id) FROM providers WHERE tenant_id = 2), (SELECT MIN(id) FROM expense_categories "
            "WHERE tenant_id = 2), 'F2', 2026, 1, '2026-01-10', 50000, 'cancelled', 0, 0");
    tx.commit();
  }

  // Reads as the admin, expects a 200 and returns only the answer's data member. The tenant
  // defaults to 2, the association rebuilt in SetUp.
  json get(const std::string& path, const std::string& tenant = "2") {
    auto a = api("GET", path, nullptr, admin, tenant);
    EXPECT_EQ(a.status, 200) << path << " " << a.body.dump();
    return a.body["data"];
  }

  std::string admin;
  std::int64_t unit3 = 0;
};

// Every figure follows from SetUp. Only unit 3 owes, and unit 2's 25 lei credit does not lower the
// 480 outstanding. February bills 100 + 100 + 120 = 320 lei. The payments of 2026-02-15 bring 200
// and those of 2026-01-15 another 200, while the March payments fall outside both months. Supplier
// debt is F1's 1.000 less 400 paid.
TEST_F(DashboardTest, KeyFiguresComeFromTheSheetsAndInvoices) {
  const auto d = get("/dashboard/admin?fresh=1");
  const auto& k = d["kpis"];
  EXPECT_EQ(k["apartments"], 6);
  EXPECT_DOUBLE_EQ(k["outstanding_total"].get<double>(), 480.0);
  EXPECT_EQ(k["debtor_apartments"], 1);
  EXPECT_DOUBLE_EQ(k["billed_this_month"].get<double>(), 320.0);     // February's lists
  EXPECT_DOUBLE_EQ(k["collected_this_month"].get<double>(), 200.0);  // paid in February
  EXPECT_DOUBLE_EQ(k["collected_last_month"].get<double>(), 200.0);
  EXPECT_DOUBLE_EQ(k["collection_rate_last_month"].get<double>(), 62.5);  // January: 200 of 320 lei settled
  EXPECT_DOUBLE_EQ(k["supplier_debt"].get<double>(), 600.0);
  EXPECT_TRUE(k["cash_balance"].is_null());
  EXPECT_TRUE(k["fund_balances"].is_object() && k["fund_balances"].empty());
  EXPECT_EQ(d["period"]["label"], "februarie 2026");

  std::map<std::string, json> actions;
  for (const auto& a : d["actions"]) actions[a["key"].get<std::string>()] = a;
  // The 120 lei over 90 days are the list of 2025-11-30, 106 days old on 16 March.
  ASSERT_TRUE(actions.count("debts_over_90_days"));
  EXPECT_EQ(actions["debts_over_90_days"]["severity"], "danger");
  EXPECT_EQ(actions["debts_over_90_days"]["count"], 1);
  EXPECT_EQ(actions["debts_over_90_days"]["detail"], "120,00 lei sunt restanți de peste 90 de zile.");
  // The action points at the working month, February 2026.
  EXPECT_EQ(actions["period_not_closed"]["route_params"], json({{"year", 2026}, {"month", 2}}));
  EXPECT_EQ(actions["supplier_invoices_overdue"]["count"], 1);
  EXPECT_FALSE(actions.count("bills_not_generated"));
  // Whatever else is listed, the debts older than 90 days come first.
  EXPECT_EQ(d["actions"][0]["key"], "debts_over_90_days");
}

TEST_F(DashboardTest, DebtsAreAgedOldestFirstAndAddUpToTheKeyFigures) {
  const auto d = get("/analytics/debtors?months=3");
  EXPECT_DOUBLE_EQ(d["total_outstanding"].get<double>(), 480.0);
  EXPECT_EQ(d["debtor_count"], 1);
  // The November payment settled October; November (106 days) to February (16 days) stay owed.
  std::vector<std::pair<std::string, double>> aging;
  for (const auto& a : d["aging"]) aging.emplace_back(a["bucket"], a["amount"]);
  // The lists still owed fall as 2026-02-28 (16 days), 2026-01-31 (44 days) and 2025-12-31 (75
  // days), together with the November one, so each bucket holds exactly one 120 lei list.
  EXPECT_EQ(aging, (std::vector<std::pair<std::string, double>>{{"0-30", 120}, {"31-60", 120}, {"61-90", 120}, {"91+", 120}}));
  const auto& top = d["top_debtors"];
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]["apartment_id"], unit3);
  EXPECT_EQ(top[0]["months"], 4);
  EXPECT_EQ(top[0]["oldest_days"], 106);
  // Month ends: each list is owed until paid in the middle of the next month.
  std::vector<double> trend;
  // At each month end every unit owes the lists not yet paid. December gives 100 + 100 + 240 =
  // 440, January 100 + 100 + 360 = 560, and February 100 + 100 + 480 = 680. Unit 2's March credit
  // falls after the last point.
  for (const auto& p : d["trend"]) trend.push_back(p["outstanding"]);
  EXPECT_EQ(trend, (std::vector<double>{440, 560, 680}));
}

TEST_F(DashboardTest, CashflowTotalsAreTheSumsOfItsMonths) {
  // Three months ending with the working month run from December to February. Each bills 320 lei,
  // 960 in all, while collections are 0 in December and 200 in each of January and February.
  const auto d = get("/analytics/cashflow?months=3");
  ASSERT_EQ(d["series"].size(), 3u);
  EXPECT_EQ(d["series"][0]["key"], "2025-12");
  EXPECT_EQ(d["series"][2]["key"], "2026-02");
  double billed = 0, collected = 0, expenses = 0;
  for (const auto& p : d["series"]) {
    billed += p["billed"].get<double>();
    collected += p["collected"].get<double>();
    expenses += p["expenses"].get<double>();
  }
  EXPECT_DOUBLE_EQ(d["totals"]["billed"].get<double>(), billed);
  EXPECT_DOUBLE_EQ(billed, 960.0);
  EXPECT_DOUBLE_EQ(d["totals"]["collected"].get<double>(), collected);
  EXPECT_DOUBLE_EQ(collected, 400.0);
  EXPECT_DOUBLE_EQ(expenses, 1000.0);  // the cancelled invoice is not an expense
  // December's rate is not that month's cash, which was zero. Of its 320 lei of lists, the 200 of
  // units 1 and 2 are settled and unit 3's 120 is still owed, giving 200 / 320 = 62.5.
  EXPECT_DOUBLE_EQ(d["series"][0]["collection_rate"].get<double>(), 62.5);
  // All 400 lei collected in the window are counted under cash.
  EXPECT_DOUBLE_EQ(d["payment_methods"]["cash"].get<double>(), 400.0);

  const auto e = get("/analytics/expenses?year=2026");
  EXPECT_DOUBLE_EQ(e["total"].get<double>(), 1000.0);
  ASSERT_EQ(e["categories"].size(), 1u);
  EXPECT_DOUBLE_EQ(e["categories"][0]["share"].get<double>(), 100.0);
  // After SetUp tenant 2's invoices are all in 2026, so there is no earlier year to compare and
  // the change is null.
  EXPECT_TRUE(e["yoy_change"].is_null());
  // A window of 40 months is refused as invalid.
  EXPECT_EQ(api("GET", "/analytics/cashflow?months=40", nullptr, admin, "2").status, 422);
}

// Checks the demo association, tenant 1, against its own register. A balance counts as debt only
// above half a ban, so credits and zero balances add nothing. The key figures and the aged buckets
// must then sum to the same total.
TEST_F(DashboardTest, TheDemoFiguresAgreeWithTheRegister) {
  const auto register_ = api("GET", "/apartments?per_page=999", nullptr, admin, "1").body["data"];
  double outstanding = 0;
  int debtors = 0;
  for (const auto& a : register_) {
    const double b = a["balance"];
    if (b > 0.005) {
      outstanding += b;
      ++debtors;
    }
  }
  const auto k = get("/dashboard/admin", "1")["kpis"];
  EXPECT_NEAR(k["outstanding_total"].get<double>(), outstanding, 0.001);
  EXPECT_EQ(k["debtor_apartments"], debtors);
  const auto d = get("/analytics/debtors", "1");
  double aged = 0;
  for (const auto& a : d["aging"]) aged += a["amount"].get<double>();
  EXPECT_NEAR(aged, outstanding, 0.001);
  // Index 3 is the 91+ bucket, fourth in the bucket order the aged-debt test expects.
  EXPECT_GT(d["aging"][3]["amount"].get<double>(), 0.0);  // some debt is older than 90 days
  int with_charges = 0;
  const auto cashflow = get("/analytics/cashflow", "1");
  // Counts the months of the default cashflow window that bill anything; twelve of them do in the
  // demo data.
  for (const auto& p : cashflow["series"]) with_charges += p["billed"].get<double>() > 0;
  EXPECT_EQ(with_charges, 12);
}

// Each admin-only page answers 403 to a resident, whose own dashboard shows apartment 5. Another
// apartment's analytics answers 403, but the dashboard asked for another apartment_id answers 404,
// so the two routes refuse differently.
TEST_F(DashboardTest, ResidentsReadOnlyTheirOwnApartment) {
  const auto resident = sign_in("demo.locatar");
  for (const char* path : {"/dashboard/admin", "/analytics/cashflow", "/analytics/debtors", "/analytics/expenses"})
    EXPECT_EQ(api("GET", path, nullptr, resident, "1").status, 403) << path;
  const auto mine = api("GET", "/dashboard", nullptr, resident, "1");
  ASSERT_EQ(mine.status, 200) << mine.body.dump();
  EXPECT_EQ(mine.body["data"]["apartment"]["number"], "5");
  const auto own_id = mine.body["data"]["apartment"]["id"].get<std::int64_t>();
  EXPECT_EQ(api("GET", "/analytics/apartment/" + std::to_string(own_id) + "?months=12", nullptr, resident, "1").status, 200);
  EXPECT_EQ(api("GET", "/analytics/apartment/" + std::to_string(own_id + 1), nullptr, resident, "1").status, 403);
  EXPECT_EQ(api("GET", "/dashboard?apartment_id=" + std::to_string(own_id + 1), nullptr, resident, "1").status, 404);
}

// Read as the admin for unit 3, with the five lists newest first. February is open, and October,
// settled by the November payment, is paid. Four lists stay unpaid, and the 480 lei balance leaves
// no credit.
TEST_F(DashboardTest, ResidentSummaryOfTheDebtor) {
  const auto d = get("/dashboard?apartment_id=" + std::to_string(unit3));
  EXPECT_DOUBLE_EQ(d["current_balance"].get<double>(), 480.0);
  EXPECT_DOUBLE_EQ(d["current_credit"].get<double>(), 0.0);
  EXPECT_EQ(d["unpaid_bills_count"], 4);
  ASSERT_EQ(d["recent_bills"].size(), 5u);
  EXPECT_EQ(d["recent_bills"][0]["status"], "open");
  EXPECT_EQ(d["recent_bills"][4]["status"], "paid");
  const auto a = get("/analytics/apartment/" + std::to_string(unit3) + "?months=3");
  EXPECT_DOUBLE_EQ(a["outstanding"].get<double>(), 480.0);
  EXPECT_DOUBLE_EQ(a["series"][2]["amount"].get<double>(), 120.0);
  // Index 2 of the three-month window is February. The 53.33 is 320 / 6 = 53.333… rounded to the
  // ban.
  EXPECT_DOUBLE_EQ(a["series"][2]["average"].get<double>(), 53.33);  // 320 lei over six apartments
}

}  // namespace
}  // namespace dv::test
