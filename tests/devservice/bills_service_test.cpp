// The month's bills over a real socket on the six-unit association: generated sums equal the engine's
// spreads to the ban, carried rests are paid once, a deleted and regenerated month keeps its payments,
// the refusals, residents' access, and penalties by the formula, capped, idempotent, single-use tokens.
#include <functional>
#include <map>

#include "handlers/bills_engine.h"
#include "service_fixture.h"
#include "store/billing_month_repository.h"
#include "store/database.h"

namespace dv::test {
namespace {

// Fixture for tenant "2" that signs in as the administrator, then caches apartment ids by number,
// expense category ids by name and the first listed provider. Every helper sends that token, so it
// has to be set before the first `get`.
class BillsServiceTest : public ServiceTest {
 protected:
  // `per_page=50` is enough to list every unit of the six-unit association in one page, so `unit`
  // gets all of them.
  void SetUp() override {
    ServiceTest::SetUp();
    token = sign_in("demo.admin");
    const auto apartments = get("/apartments?per_page=50");
    for (const auto& a : apartments["data"]) unit[a["number"].get<std::string>()] = a["id"];
    const auto columns = get("/expense-categories");
    for (const auto& c : columns["data"]) column[c["name"].get<std::string>()] = c["id"];
    provider = get("/providers")["data"][0]["id"];
  }

  // The status check does not stop the test. The body is returned even on a failed call, so the
  // caller's own assertions still run and report it.
  json get(const std::string& path, const std::string& tenant = "2") {
    auto a = api("GET", path, nullptr, token, tenant);
    EXPECT_EQ(a.status, 200) << path << " " << a.body.dump();
    return a.body;
  }

  // Creates an unpaid invoice (`amount_paid` 0) for one column of the month and returns its id.
  // The issue date is built as "2026-0" plus the month, which only gives a valid date for months 1
  // to 9, e.g. 2 → "2026-02-02". The due date stays 2026-03-30 whatever the month.
  std::int64_t invoice(const std::string& column_name, double amount, int month, const std::string& number) {
    json body = {{"provider_id", provider},   {"expense_category_id", column[column_name]},
                 {"invoice_number", number},  {"year", 2026},
                 {"month", month},            {"issue_date", "2026-0" + std::to_string(month) + "-02"},
                 {"due_date", "2026-03-30"},  {"amount_total", amount},
                 {"amount_paid", 0}};
    auto a = api("POST", "/provider-invoices", body, token, "2");
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"]["id"].get<std::int64_t>();
  }

  // Returns the raw answer without checking it, so tests can assert a refusal status as well as
  // success.
  Answer generate(int month, const std::string& tenant = "2") {
    return api("POST", "/bills/generate", {{"year", 2026}, {"month", month}}, token, tenant);
  }

  // Apartment number → bill of the month.
  std::map<std::string, json> bills_of(int month) {
    // Keyed by apartment number, so a second bill for the same number in one month would overwrite
    // the first. `per_page=500` keeps it to one page.
    std::map<std::string, json> out;
    const auto page = get("/bills/all?year=2026&month=" + std::to_string(month) + "&per_page=500");
    for (const auto& b : page["data"]) out[b["apartment"]["number"].get<std::string>()] = b;
    return out;
  }

  // Records a payment in bani on date `on` through the engine directly on the database, for tenant
  // 2, inside a transaction committed at the end. The HTTP layer is not involved.
  void pay(const std::string& number, std::int64_t bani, const std::string& on) {
    auto& db = service->db();
    store::Transaction tx(db);
    handlers::bills::record_payment(db, 2, unit[number].get<std::int64_t>(), bani, on, "Chitanța de test", 0);
    tx.commit();
  }

  // Lei to bani, rounded to the nearest so that binary error is absorbed, e.g. 200.01 × 100 →
  // 20001 rather than 20000.
  static std::int64_t bani(const json& v) { return std::llround(v.get<double>() * 100); }

  std::string token;
  json provider;
  // `unit` maps apartment number to id and `column` maps category name to id, both as JSON values
  // ready to drop into request bodies.
  std::map<std::string, json> unit, column;
};

TEST_F(BillsServiceTest, GeneratedBillsAddUpToTheEnginesSpreadsByColumnAndFund) {
  // Two February invoices, one per fund. The water invoice's odd ban (200,01) checks that the
  // spread loses nothing to rounding.
  const auto water = invoice("Întreținere", 200.01, 2, "VB-1");
  invoice("Fond de reparații", 60.00, 2, "VB-2");
  // What the distribution screen shows for the invoices in category mode.
  std::map<std::string, std::int64_t> expected_expenses, expected_repair;
  for (auto [name, target] : {std::pair{"Întreținere", &expected_expenses}, {"Fond de reparații", &expected_repair}}) {
    // Takes the repair invoice's id as the one after the water invoice's id, so this relies on the
    // two POSTs above getting consecutive ids.
    const auto inv = name == std::string("Întreținere") ? water : water + 1;
    // The category's own distribution method is read so that the preview spreads the amount
    // exactly as generation will.
    const auto cols = get("/expense-categories")["data"];
    std::string method;
    for (const auto& c : cols)
      if (c["name"] == name) method = c["distribution_method"];
    auto p = api("POST", "/distribution-lines/preview",
                 {{"period_year", 2026}, {"period_month", 2}, {"invoice_id", inv}, {"category_id", column[name]},
                  {"amount", name == std::string("Întreținere") ? 200.01 : 60.0}, {"method", method}},
                 token, "2");
    ASSERT_EQ(p.status, 200) << p.body.dump();
    // The preview answers one amount per apartment; it is kept in bani under the apartment's
    // number as the expected share.
    for (const auto& a : p.body["data"]["amounts"]) (*target)[a["number"].get<std::string>()] = bani(a["amount"]);
  }

  // Generation is only expected to succeed once the checks report no blockers.
  auto checks = get("/bills/generation-checks?year=2026&month=2")["data"];
  EXPECT_TRUE(checks["ok"].get<bool>()) << checks.dump();
  auto g = generate(2);
  ASSERT_EQ(g.status, 200) << g.body.dump();
  // One bill per unit: six.
  EXPECT_EQ(g.body["data"]["count"], 6);
  EXPECT_EQ(get("/bills/generation-status?year=2026&month=2")["data"]["count"], 6);

  auto bills = bills_of(2);
  ASSERT_EQ(bills.size(), 6u);
  std::int64_t sum = 0;
  for (const auto& [number, b] : bills) {
    // Each bill's expense total and repair fund must match the preview's spread for that unit to
    // the ban, and the amount due is their sum.
    EXPECT_EQ(bani(b["total_amount"]), expected_expenses[number]) << number;
    EXPECT_EQ(bani(b["repair_fund"]), expected_repair[number]) << number;
    EXPECT_EQ(bani(b["total_due"]), expected_expenses[number] + expected_repair[number]) << number;
    EXPECT_EQ(b["status"], "generated");
    EXPECT_EQ(b["period"]["label"], "Februarie 2026");
    EXPECT_EQ(b["due_date"], "2026-04-15");  // issued today, due after the association's 30 days
    sum += bani(b["total_due"]);
  }
  // The six bills together equal the two invoices exactly (20001 + 6000 bani), so no ban is
  // created or lost by the spread. The monthly report must show the same total.
  EXPECT_EQ(sum, 20001 + 6000);
  EXPECT_EQ(bani(get("/reports/monthly-info?year=2026&month=2")["data"]["total_charged"]), 20001 + 6000);

  // The full bill: one row per column in display order, with the invoice it came from; the account
  // sheet carries the charge.
  auto one = get("/bills/" + std::to_string(bills["1"]["id"].get<std::int64_t>()))["data"];
  // Two rows, one for each column that had an invoice this month; the second row is the repair
  // fund.
  ASSERT_EQ(one["line_items"].size(), 2u);
  EXPECT_EQ(one["line_items"][0]["category_name"], "Întreținere");
  EXPECT_EQ(one["line_items"][0]["invoice_number"], "VB-1");
  EXPECT_EQ(bani(one["line_items"][0]["total_invoice_amount"]), 20001);
  EXPECT_EQ(one["line_items"][1]["fund"], "repair");
  // The newest ledger entry of unit 1 is February's charge, and it is debited with the bill's full
  // amount due.
  auto sheet = get("/apartments/" + std::to_string(unit["1"].get<std::int64_t>()) + "/ledger")["data"]["entries"];
  EXPECT_EQ(sheet.back()["description"], "Întreținere februarie 2026");
  EXPECT_EQ(bani(sheet.back()["debit"]), bani(one["total_due"]));
  // The invoices now belong to a generated list.
  EXPECT_EQ(get("/provider-invoices/" + std::to_string(water))["data"]["in_generated_list"], true);
}

TEST_F(BillsServiceTest, RefusesWithoutInvoicesTwiceClosedBlockedOrWithoutTheRole) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int month;
    int status;
  } cases[] = {
      {"no invoices", [] {}, 1, 422},
      {"a closed month",
       [this] {
         invoice("Întreținere", 100, 2, "VR-1");
         auto& db = service->db();
         store::Transaction tx(db);
         // Closes February for tenant 2 directly in the store, so the API sees a closed period.
         store::BillingMonthRepository(db).set_period_status(2, 2026, 2, "closed", 1);
         tx.commit();
       },
       2, 422},
      {"shares that do not add up to 100",
       [this] {
         invoice("Întreținere", 100, 2, "VR-2");
         auto& db = service->db();
         store::Transaction tx(db);
         // One extra share on apartment 1 makes the quotas no longer add up to 100.
         db.exec("UPDATE apartments SET shares = shares + 1 WHERE tenant_id = 2 AND number = '1'");
         tx.commit();
       },
       2, 422},
  };
  // After each case the service is reset to its seeded state, so one case's arrangement cannot
  // leak into the next, and a new token is taken.
  for (auto& c : cases) {
    c.arrange();
    auto a = generate(c.month);
    EXPECT_EQ(a.status, c.status) << c.name << " " << a.body.dump();
    // A refused generation writes no bills for that month.
    EXPECT_EQ(get("/bills/generation-status?year=2026&month=" + std::to_string(c.month))["data"]["count"], 0) << c.name;
    request("POST", "/__test/reset");
    token = sign_in("demo.admin");
  }
  // Blockers are listed by the checks too.
  {
    // The same quota mismatch is set up again outside the table, to see it named by the checks
    // rather than by a refused generation.
    auto& db = service->db();
    store::Transaction tx(db);
    db.exec("UPDATE apartments SET shares = shares + 1 WHERE tenant_id = 2 AND number = '1'");
    tx.commit();
  }
  auto checks = get("/bills/generation-checks?year=2026&month=2")["data"];
  EXPECT_FALSE(checks["ok"].get<bool>());
  EXPECT_EQ(checks["blockers"][0]["code"], "quota_sum_mismatch");
  {
    // The share is put back so that the generation below can succeed.
    auto& db = service->db();
    store::Transaction tx(db);
    db.exec("UPDATE apartments SET shares = shares - 1 WHERE tenant_id = 2 AND number = '1'");
    tx.commit();
  }

  invoice("Întreținere", 100, 2, "VR-3");
  ASSERT_EQ(generate(2).status, 200);
  // Generating a month that already has lists is a conflict. The message gives the count (6) and
  // asks for deletion first.
  auto again = generate(2);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["message"], "Pentru februarie 2026 există deja 6 liste. Șterge-le întâi ca să le generezi din nou.");
  // A month before one with lists would rewrite what those carried.
  invoice("Întreținere", 100, 1, "VR-4");
  // January now comes before a month with lists, so generating it would rewrite the rest February
  // carried; it is refused.
  EXPECT_EQ(generate(1).status, 422);

  const auto vice = sign_in("demo.vicepresedinte");
  // The vice-president cannot delete a month's lists on tenant "1".
  EXPECT_EQ(api("POST", "/bills/delete-period", {{"year", 2026}, {"month", 2}}, vice, "1").status, 403);
  // Month 13 is outside 1–12 and is refused as invalid.
  EXPECT_EQ(api("POST", "/bills/generate", {{"year", 2026}, {"month", 13}}, token, "2").status, 422);
}

TEST_F(BillsServiceTest, CarriedRestIsPaidOnceAndRegenerationKeepsPayments) {
  invoice("Întreținere", 600, 1, "VC-1");  // 100,00 each
  // A new token is taken before the first generation.
  token = sign_in("demo.admin");
  ASSERT_EQ(generate(1).status, 200);
  pay("1", 4000, "2026-03-16");   // 40 of January's 100 before February is generated
  pay("2", 10000, "2026-03-16");  // January paid in full
  invoice("Întreținere", 1200, 2, "VC-2");  // 200,00 each
  ASSERT_EQ(generate(2).status, 200);

  auto jan = bills_of(1), feb = bills_of(2);
  // Unit 1 owed 100,00 and paid 40,00. The rest of 60,00 (6000 bani) moves to February, so January
  // shows it as carried and payable 0, pointing at February's bill.
  EXPECT_EQ(jan["1"]["status"], "carried_forward");
  EXPECT_EQ(bani(jan["1"]["amount_to_pay"]), 6000);
  EXPECT_EQ(bani(jan["1"]["payable_amount"]), 0);
  EXPECT_EQ(jan["1"]["superseded_by"]["id"], feb["1"]["id"]);
  EXPECT_EQ(jan["1"]["superseded_by"]["period"]["month"], 2);
  EXPECT_EQ(bani(feb["1"]["balance_brought_forward"]), 6000);
  EXPECT_EQ(bani(feb["1"]["maintenance_arrears"]), 6000);
  // February's 200,00 plus the 60,00 brought forward gives 26000 bani.
  EXPECT_EQ(bani(feb["1"]["total_due"]), 26000);
  EXPECT_EQ(jan["2"]["status"], "paid");
  EXPECT_EQ(bani(feb["2"]["balance_brought_forward"]), 0);
  // Unit 3 paid nothing, so January's whole 100,00 is brought forward.
  EXPECT_EQ(bani(feb["3"]["balance_brought_forward"]), 10000);

  // A payment now settles February's bill only: the carried rest is paid once.
  pay("1", 26000 + 1500, "2026-03-17");
  feb = bills_of(2);
  jan = bills_of(1);
  EXPECT_EQ(feb["1"]["status"], "paid");
  EXPECT_EQ(bani(feb["1"]["paid"]["restante"]), 6000);
  EXPECT_EQ(bani(feb["1"]["credit_balance"]), 1500);
  EXPECT_EQ(bani(jan["1"]["total_paid"]), 4000);

  // Deleting February gives January back its rest and settles the money again, oldest first.
  auto del = api("POST", "/bills/delete-period", {{"year", 2026}, {"month", 2}}, token, "2");
  ASSERT_EQ(del.status, 200) << del.body.dump();
  EXPECT_EQ(del.body["data"]["count"], 6);
  jan = bills_of(1);
  // Unit 1's money is settled again oldest first: 40 + 275 = 315,00 in all. January takes its
  // 100,00, and the remaining 215,00 becomes credit.
  EXPECT_EQ(jan["1"]["status"], "paid");
  EXPECT_EQ(bani(jan["1"]["total_paid"]), 10000);
  EXPECT_EQ(bani(jan["1"]["credit_balance"]), 4000 + 26000 + 1500 - 10000);
  // Unit 3's January bill is open again and no longer superseded.
  EXPECT_EQ(jan["3"]["status"], "generated");
  EXPECT_EQ(jan["3"]["superseded_by"], nullptr);

  // Regenerated, the credit is applied first as an advance; nothing is lost or counted twice.
  ASSERT_EQ(generate(2).status, 200);
  feb = bills_of(2);
  EXPECT_EQ(bani(feb["1"]["balance_brought_forward"]), 0);
  EXPECT_EQ(bani(feb["1"]["total_paid"]), 20000);
  EXPECT_EQ(bani(feb["1"]["credit_balance"]), 1500);
  EXPECT_EQ(bani(feb["3"]["total_due"]), 30000);
  std::int64_t paid = 0;
  for (const auto& [n, b] : bills_of(1)) paid += bani(b["total_paid"]);
  for (const auto& [n, b] : feb) paid += bani(b["total_paid"]);
  // All money paid in (40 + 100 + 275 = 415,00) equals what both months count as paid (200,00 +
  // 200,00) plus the 15,00 credit left.
  EXPECT_EQ(paid + 1500, 4000 + 10000 + 27500);
}

TEST_F(BillsServiceTest, ResidentsSeeOnlyTheirOwnBills) {
  // The demo block's working month, generated by its administrator.
  auto g = generate(2, "1");
  ASSERT_EQ(g.status, 200) << g.body.dump();
  const auto count = g.body["data"]["count"].get<std::int64_t>();
  EXPECT_EQ(get("/bills/all?year=2026&month=2&per_page=1", "1")["total"], count);

  // The resident may not use the administrators' listing. Their own listing holds only apartment
  // 5.
  const auto resident = sign_in("demo.locatar");
  EXPECT_EQ(api("GET", "/bills/all", nullptr, resident, "1").status, 403);
  auto mine = api("GET", "/bills", nullptr, resident, "1");
  ASSERT_EQ(mine.status, 200);
  ASSERT_GE(mine.body["data"].size(), 1u);
  for (const auto& b : mine.body["data"]) EXPECT_EQ(b["apartment"]["number"], "5");
  const auto own = mine.body["data"][0]["id"].get<std::int64_t>();
  // Picks a bill of some other apartment. Reading it, or its PDF, answers 404, so the resident
  // cannot tell whether it exists.
  std::int64_t other = 0;
  const auto all = get("/bills/all?year=2026&month=2&per_page=500", "1");
  for (const auto& b : all["data"])
    if (b["apartment"]["number"] != "5") other = b["id"];
  EXPECT_EQ(api("GET", "/bills/" + std::to_string(other), nullptr, resident, "1").status, 404);
  EXPECT_EQ(api("GET", "/bills/" + std::to_string(own), nullptr, resident, "1").status, 200);
  // The PDF is fetched through the raw route. Its body is a string that must start with the PDF
  // signature.
  auto pdf = request("GET", "/api/v1/bills/" + std::to_string(own) + "/pdf", nullptr, resident, "1");
  EXPECT_EQ(pdf.status, 200);
  EXPECT_EQ(pdf.body.get<std::string>().substr(0, 5), "%PDF-");
  EXPECT_EQ(request("GET", "/api/v1/bills/" + std::to_string(other) + "/pdf", nullptr, resident, "1").status, 404);

  // The resident was told.
  auto feed = api("GET", "/notifications?per_page=50", nullptr, resident, "1").body["data"];
  bool told = false;
  // Only a `bill_issued` notification that carries a `bill_id` counts; `&&` binds before `||`.
  for (const auto& n : feed) told = told || n["type"] == "bill_issued" && n["data"].contains("bill_id");
  EXPECT_TRUE(told);
}

// Turns on penalties for tenant 2, then generates January's list so that every unit owes 100,00
// from its due date.
class PenaltiesServiceTest : public BillsServiceTest {
 protected:
  void SetUp() override {
    BillsServiceTest::SetUp();
    // 0,2 % a day after 10 days of grace, capped at 10 %.
    auto put = api("PUT", "/tenants/2",
                   {{"settings", {{"penalties", {{"enabled", true}, {"rate_per_day", 0.2}, {"start_day_after_due", 10},
                                                 {"max_percent", 10}}}}}},
                   token, "2");
    ASSERT_EQ(put.status, 200) << put.body.dump();
    invoice("Întreținere", 600, 1, "VP-1");  // 100,00 each, due 2026-04-15
    ASSERT_EQ(generate(1).status, 200);
  }

  // Sets the service's current time through the test endpoint, so penalty days can be counted at a
  // chosen moment.
  void clock(const std::string& iso) { request("POST", "/__test/clock", {{"now", iso}}); }

  // A preview returns a token that `apply` must send back. `confirm_anomaly` is always false here.
  Answer preview() { return api("POST", "/penalties/preview", {{"per_page", 20}}, token, "2"); }
  Answer apply(const std::string& t) {
    return api("POST", "/penalties/calculate", {{"preview_token", t}, {"confirm_anomaly", false}}, token, "2");
  }
};

TEST_F(PenaltiesServiceTest, FollowTheFormulaAreCappedAndDoNotChargeTwice) {
  pay("2", 10000, "2026-03-20");  // paid in full: no penalty
  pay("3", 6000, "2026-03-20");   // 40,00 left
  clock("2026-05-15T10:00:00+03:00");  // due 15 April, + 10 days of grace, + 20 days
  auto p = preview();
  ASSERT_EQ(p.status, 200) << p.body.dump();
  // Five units: all but unit 2, which paid in full.
  EXPECT_EQ(p.body["totals"]["apartments"], 5);
  EXPECT_EQ(p.body["totals"]["anomaly"], false);
  ASSERT_EQ(apply(p.body["preview_token"]).status, 200);

  std::map<std::string, json> rows;
  const auto listed = get("/penalties?per_page=50");
  for (const auto& r : listed["data"]) rows[r["apartment_number"].get<std::string>()] = r;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_FALSE(rows.contains("2"));
  EXPECT_EQ(bani(rows["1"]["amount"]), 400);  // 100,00 × 0,2 % × 20
  EXPECT_EQ(rows["1"]["days_overdue"], 20);
  EXPECT_EQ(bani(rows["3"]["overdue_amount"]), 4000);
  // 40,00 × 0,2 % × 20 days = 0,16 lei, i.e. 160 bani.
  EXPECT_EQ(bani(rows["3"]["amount"]), 160);

  // The same day again: nothing to change; the used token is refused.
  auto again = preview();
  EXPECT_EQ(again.body["totals"]["apartments"], 0);
  EXPECT_EQ(apply(p.body["preview_token"]).status, 409);

  // Much later the cap holds: 10 % of the base.
  clock("2026-12-01T10:00:00+02:00");
  auto late = preview();
  ASSERT_EQ(apply(late.body["preview_token"]).status, 200);
  const auto capped = get("/penalties?per_page=50");
  for (const auto& r : capped["data"])
    EXPECT_EQ(bani(r["amount"]), bani(r["overdue_amount"]) / 10) << r.dump();

  // The next list bills the accrued penalties; they bear no penalty themselves.
  invoice("Întreținere", 600, 2, "VP-2");
  auto feb = generate(2);
  ASSERT_EQ(feb.status, 200) << feb.body.dump();
  // February's list bills unit 1's capped 10,00 penalty as its own line.
  EXPECT_EQ(bani(bills_of(2)["1"]["penalties"]), 1000);
}

TEST_F(PenaltiesServiceTest, StaleTokensAndShortReasonsAreRefused) {
  // Ten days after the grace period ends (15 April + 10 days). The payment after the preview
  // changes what was simulated, so applying the old token is a conflict. A malformed token is
  // invalid instead.
  clock("2026-05-05T10:00:00+03:00");
  auto p = preview();
  pay("4", 1000, "2026-05-05");  // a payment after the simulation
  auto stale = apply(p.body["preview_token"]);
  EXPECT_EQ(stale.status, 409) << stale.body.dump();
  EXPECT_EQ(apply("not-a-token").status, 422);

  auto fresh = preview();
  ASSERT_EQ(apply(fresh.body["preview_token"]).status, 200);
  auto list = get("/penalties?per_page=50");
  // All six units are charged, since unit 4 still owes most of its bill.
  EXPECT_EQ(list["summary"]["active_count"], 6);
  const auto first = list["data"][0]["id"];
  // A reason that is short once its blanks are left out is refused, with the error named on
  // `reason`.
  auto short_reason = api("POST", "/penalties/waive-bulk", {{"penalty_ids", {first}}, {"reason", " abc  "}}, token, "2");
  EXPECT_EQ(short_reason.status, 422);
  EXPECT_TRUE(short_reason.body["errors"].contains("reason"));
  auto waived = api("POST", "/penalties/waive-bulk", {{"penalty_ids", {first}}, {"reason", "Hotărârea AG nr. 3"}}, token, "2");
  ASSERT_EQ(waived.status, 200) << waived.body.dump();
  EXPECT_EQ(waived.body["waived"], 1);
  // Waiving the same penalty again does nothing and reports it as skipped.
  auto twice = api("POST", "/penalties/waive-bulk", {{"penalty_ids", {first}}, {"reason", "Hotărârea AG nr. 3"}}, token, "2");
  EXPECT_EQ(twice.body["skipped"].size(), 1u);
  auto after = get("/penalties?status=waived");
  EXPECT_EQ(after["total"], 1);
  EXPECT_EQ(after["data"][0]["waive_reason"], "Hotărârea AG nr. 3");
  // A waived penalty is not charged again by a later calculation.
  clock("2026-05-20T10:00:00+03:00");
  ASSERT_EQ(apply(preview().body["preview_token"]).status, 200);
  EXPECT_EQ(get("/penalties?status=waived")["data"][0]["amount"], after["data"][0]["amount"]);
}

}  // namespace
}  // namespace dv::test
