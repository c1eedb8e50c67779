// Receipts over a real socket on the demo association: a collection settles the unit's bills oldest
// first and writes the cash book once, a surplus stays as advance, funds get receipts of their own,
// used and mismatched collections are refused with nothing written, and a cancellation reverses
// everything exactly once.
#include "service_fixture.h"
#include "store/database.h"

namespace dv::test {
namespace {

// SetUp picks the first demo unit with a positive balance whose intretinere plus restante exceeds
// 100 lei. The 50-lei partial payment below therefore stays short of that debt.
class ReceiptsServiceTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    token = sign_in("demo.admin");
    // The first unit with open bills and a debt: the collections below pay it.
    const auto units = get("/apartments?per_page=500");
    for (const auto& a : units["data"]) {
      if (a["balance"].get<double>() <= 0) continue;
      const auto id = a["id"].get<std::int64_t>();
      const auto debt = get("/apartments/" + std::to_string(id) + "/debt-breakdown");
      if (debt["intretinere"].get<double>() + debt["restante"].get<double>() > 100) {
        unit = id;
        break;
      }
    }
    // If no unit qualifies, SetUp fails here instead of letting the tests post against unit 0.
    ASSERT_GT(unit, 0);
  }

  // An empty `who` falls back to the admin token. Every call goes to tenant 1.
  json get(const std::string& path, const std::string& who = "") {
    auto a = api("GET", path, nullptr, who.empty() ? token : who, "1");
    EXPECT_EQ(a.status, 200) << path << " " << a.body.dump();
    return a.body;
  }

  Answer issue(json body, const std::string& who = "") {
    // merge_patch overwrites any date, payer or description the caller passed. apartment_id is
    // filled in only when absent, so a case can still name another unit.
    body.merge_patch({{"receipt_date", "2026-03-16"}, {"payer_name", "Plătitor Test"}, {"description", "Plată întreținere"}});
    if (!body.contains("apartment_id")) body["apartment_id"] = unit;
    return api("POST", "/receipts", body, who.empty() ? token : who, "1");
  }

  json debt() { return get("/apartments/" + std::to_string(unit) + "/debt-breakdown"); }

  // Σ income − Σ expense of the cash book, in bani, straight from the store.
  std::int64_t cash_book() {
    // Income counts positive and anything else negative. COALESCE makes an empty book read 0
    // instead of NULL.
    auto st = service->db().prepare(
        "SELECT COALESCE(SUM(CASE type WHEN 'income' THEN amount_bani ELSE -amount_bani END), 0) FROM "
        "cash_register_entries WHERE tenant_id = 1");
    st.step();
    return st.integer(0);
  }

  std::int64_t count(const std::string& table) {
    // Counts every row of the table, whatever its tenant.
    auto st = service->db().prepare("SELECT COUNT(*) FROM " + table);
    st.step();
    return st.integer(0);
  }

  // Rounding to the nearest ban keeps a value such as 50.0 lei at exactly 5000, even when the
  // double is slightly off.
  static std::int64_t bani(const json& lei) { return std::llround(lei.get<double>() * 100.0); }

  std::string token;
  std::int64_t unit = 0;
};

TEST_F(ReceiptsServiceTest, PartialCashCollectionPaysTheOldestBillAndWritesTheCashBookOnce) {
  const auto before = debt();
  const auto cash = cash_book();
  const auto bills_before = get("/bills/all?apartment_id=" + std::to_string(unit) + "&per_page=50")["data"];
  auto a = issue({{"amount", 50}, {"payment_method", "cash"}, {"items", {{{"category", "intretinere"}, {"amount", 50}}}}});
  ASSERT_EQ(a.status, 201) << a.body.dump();
  ASSERT_EQ(a.body["receipts"].size(), 1u);
  const auto r = a.body["receipts"][0];
  EXPECT_EQ(r["amount"], 50.0);
  // The receipt's words come from the 5000 bani it received.
  EXPECT_EQ(r["amount_in_words"], "cincizeci de lei");
  EXPECT_EQ(r["status"], "issued");
  EXPECT_EQ(a.body["summary"]["cash_entries"], 1);
  EXPECT_EQ(a.body["summary"]["allocated_to_bills"], 50.0);
  EXPECT_EQ(a.body["summary"]["advance"], 0.0);
  // A rise of exactly 5000 bani means one cash entry was written, not two.
  EXPECT_EQ(cash_book() - cash, 5000);
  EXPECT_EQ(bani(before["total"]) - bani(debt()["total"]), 5000);

  // The oldest open bill took the payment.
  std::int64_t oldest = -1, paid_delta = 0;
  const auto after = get("/bills/all?apartment_id=" + std::to_string(unit) + "&per_page=50")["data"];
  for (const auto& b : bills_before) {
    if (b["carried_forward"] == true || b["amount_to_pay"].get<double>() <= 0) continue;
    // Months are turned into one sortable number: March 2026 is 2026 × 12 + 3 = 24315.
    // Carried-forward bills and bills with nothing left to pay are skipped.
    const auto key = b["period"]["year"].get<int>() * 12 + b["period"]["month"].get<int>();
    if (oldest < 0 || key < oldest) {
      oldest = key;
      // paid_delta is recomputed each time an older bill is found, so it ends up holding the
      // change on the oldest bill only.
      for (const auto& n : after)
        if (n["id"] == b["id"]) paid_delta = bani(n["total_paid"]) - bani(b["total_paid"]);
    }
  }
  EXPECT_EQ(paid_delta, 5000);

  // The listing and the PDF carry it.
  const auto page = get("/receipts?from=2026-03-01&to=2026-03-31&per_page=500");
  bool listed = false;
  for (const auto& row : page["data"]) listed = listed || row["id"] == r["id"];
  EXPECT_TRUE(listed);
  auto pdf = request("GET", "/api/v1/receipts/" + std::to_string(r["id"].get<std::int64_t>()) + "/pdf", nullptr, token, "1");
  EXPECT_EQ(pdf.status, 200);
  // rfind from position 0 returns 0 only when the body starts with the PDF signature.
  EXPECT_EQ(pdf.body.get<std::string>().rfind("%PDF", 0), 0u);
}

TEST_F(ReceiptsServiceTest, SurplusStaysAsAdvanceAndFundsGetReceiptsOfTheirOwn) {
  // What the open bills ask, by kind, plus 123,45 lei more.
  const auto owed = debt();
  std::int64_t bills = 0;
  // bills is what the five bill kinds ask, in bani. The fund item added below is not part of it.
  for (const auto* kind : {"intretinere", "restante", "penalitati", "fond_rulment", "fond_reparatii"}) bills += bani(owed[kind]);
  const auto balance = bani(owed["total"]);
  // For example, with bills of 84000 bani the payment is 96345 bani, that is 963.45 lei.
  const double pay = static_cast<double>(bills + 12345) / 100.0;
  auto a = issue({{"amount", pay + 25},
                  {"payment_method", "bank_transfer"},
                  {"receipt_number", "R-1"},
                  {"fund_receipt_numbers", {{"fond_custom_1", "R-2"}}},
                  {"items", {{{"category", "intretinere"}, {"amount", pay}}, {{"category", "fond_custom_1"}, {"amount", 25}}}}});
  ASSERT_EQ(a.status, 201) << a.body.dump();
  // The main receipt keeps R-1. The fund item gets a second receipt numbered from
  // fund_receipt_numbers.
  ASSERT_EQ(a.body["receipts"].size(), 2u);
  EXPECT_EQ(a.body["receipts"][0]["receipt_number"], "R-1");
  EXPECT_EQ(a.body["receipts"][1]["receipt_number"], "R-2");
  EXPECT_EQ(a.body["receipts"][1]["type"], "fond_custom_1");
  // A bank transfer writes one bank entry per receipt and no cash entry.
  EXPECT_EQ(a.body["summary"]["bank_entries"], 2);
  EXPECT_EQ(a.body["summary"]["cash_entries"], 0);
  // Every kind of every open bill is paid, the surplus is the advance, and the balance falls by the
  // part paid to the unit (the lift fund is a contribution, not a debt of the bills).
  const auto d = debt();
  for (const auto* kind : {"intretinere", "restante", "penalitati", "fond_rulment", "fond_reparatii"})
    EXPECT_EQ(d[kind], 0.0) << kind;
  EXPECT_EQ(bani(a.body["summary"]["allocated_to_bills"]), bills);
  EXPECT_EQ(bani(a.body["summary"]["advance"]), 12345);
  // The balance falls by the bills plus the 12345 surplus. The 25 lei to fond_custom_1 does not
  // lower it.
  EXPECT_EQ(balance - bani(d["total"]), bills + 12345);
}

TEST_F(ReceiptsServiceTest, RefusedCollectionsWriteNothing) {
  // Snapshots taken before the refused requests. The last three checks prove that a 422 left no
  // receipt, payment or cash entry behind.
  const auto receipts = count("receipts"), payments = count("apartment_payments"), cash = cash_book();
  // The newest listed receipt supplies a number already in use, so the demo must hold at least one
  // receipt.
  const auto used = get("/receipts?per_page=1")["data"][0]["receipt_number"].get<std::string>();
  const json one = {{{"category", "intretinere"}, {"amount", 10}}};
  struct Case {
    const char* name;
    json body;
    const char* field;
  };
  const Case cases[] = {
      {"number already used", {{"amount", 10}, {"items", one}, {"receipt_number", used}}, "receipt_number"},
      {"items not adding up", {{"amount", 10.01}, {"items", one}}, "amount"},
      {"unknown category", {{"amount", 10}, {"items", {{{"category", "chirie"}, {"amount", 10}}}}}, "items.0.category"},
      {"below one ban", {{"amount", 0.004}, {"items", {{{"category", "intretinere"}, {"amount", 0.004}}}}}, "amount"},
      {"unit of another association", {{"amount", 10}, {"items", one}, {"apartment_id", 999999}}, "apartment_id"},
      {"same number twice",
       {{"amount", 20},
        {"items", {{{"category", "intretinere"}, {"amount", 10}}, {{"category", "fond_rulment"}, {"amount", 10}}}},
        {"receipt_number", "X-9"},
        {"receipt_number_fond", "X-9"}},
       "receipt_number_fond"},
  };
  for (const auto& c : cases) {
    auto a = issue(c.body);
    EXPECT_EQ(a.status, 422) << c.name << " " << a.body.dump();
    EXPECT_TRUE(a.body["errors"].contains(c.field)) << c.name << " " << a.body.dump();
  }
  EXPECT_EQ(count("receipts"), receipts);
  EXPECT_EQ(count("apartment_payments"), payments);
  EXPECT_EQ(cash_book(), cash);
}

TEST_F(ReceiptsServiceTest, CancellationReversesOnceAndOnlyForTheAdministration) {
  const auto before = debt();
  const auto cash = cash_book();
  auto a = issue({{"amount", 30}, {"payment_method", "cash"}, {"items", {{{"category", "intretinere"}, {"amount", 30}}}}});
  ASSERT_EQ(a.status, 201) << a.body.dump();
  const auto path = "/receipts/" + std::to_string(a.body["receipts"][0]["id"].get<std::int64_t>()) + "/cancel";

  // The treasurer is refused here although the next test lets the treasurer record cash.
  for (const auto* who : {"demo.trezorier", "demo.contabil", "demo.cenzor"}) {
    auto refused = api("POST", path, {{"cancelled_reason", "x"}}, sign_in(who), "1");
    EXPECT_EQ(refused.status, 403) << who;
  }
  auto done = api("POST", path, {{"cancelled_reason", "  Sumă greșită  "}}, token, "1");
  ASSERT_EQ(done.status, 200) << done.body.dump();
  EXPECT_EQ(done.body["data"]["status"], "cancelled");
  // Spaces around the reason are trimmed before it is stored.
  EXPECT_EQ(done.body["data"]["cancelled_reason"], "Sumă greșită");
  // Total, maintenance debt and cash book all return to their values from before the receipt.
  EXPECT_EQ(bani(debt()["total"]), bani(before["total"]));
  EXPECT_EQ(debt()["intretinere"], before["intretinere"]);
  EXPECT_EQ(cash_book(), cash);

  // A second cancel, even by another role and with no body, gets 422 and reverses nothing again.
  auto again = api("POST", path, nullptr, sign_in("demo.presedinte"), "1");
  EXPECT_EQ(again.status, 422);
  EXPECT_EQ(bani(debt()["total"]), bani(before["total"]));
  EXPECT_EQ(cash_book(), cash);
}

TEST_F(ReceiptsServiceTest, RolesThatMayNotRecordAreRefused) {
  const json cash = {{"amount", 10}, {"payment_method", "cash"}, {"items", {{{"category", "intretinere"}, {"amount", 10}}}}};
  json bank = cash;
  bank["payment_method"] = "bank_transfer";
  struct Case {
    const char* who;
    const json* body;
    int status;
  };
  const Case cases[] = {
      {"demo.cenzor", &cash, 403},      {"demo.secretar", &cash, 403}, {"demo.locatar", &cash, 403},
      {"demo.trezorier", &bank, 403},   {"demo.trezorier", &cash, 201}, {"demo.contabil", &bank, 201},
  };
  for (const auto& c : cases) EXPECT_EQ(issue(*c.body, sign_in(c.who)).status, c.status) << c.who;
  // Readers of the screen read the listing; the secretary is not one of them.
  EXPECT_EQ(api("GET", "/receipts", nullptr, sign_in("demo.cenzor"), "1").status, 200);
  EXPECT_EQ(api("GET", "/receipts", nullptr, sign_in("demo.secretar"), "1").status, 403);
}

TEST_F(ReceiptsServiceTest, NextNumbersSkipUsedOnesAndAdvanceAfterIssue) {
  const auto first = get("/receipts/next-number?count=8")["numbers"];
  ASSERT_EQ(first.size(), 8u);
  auto a = issue({{"amount", 10}, {"items", {{{"category", "intretinere"}, {"amount", 10}}}}});
  ASSERT_EQ(a.status, 201);
  EXPECT_EQ(a.body["receipts"][0]["receipt_number"], first[0]);
  // Reading next-number reserves nothing: after first[0] is used, the next call starts at
  // first[1].
  EXPECT_EQ(get("/receipts/next-number?count=8")["numbers"][0], first[1]);
}

// The demo's register, account sheets and lists tell one story: a unit's balance is what its open
// lists leave unpaid, kind by kind, or the advance it paid when nothing is owed.
TEST_F(ReceiptsServiceTest, EveryDemoBalanceIsWhatItsOpenListsLeaveUnpaid) {
  const auto admin = sign_in("demo.admin");
  const auto units = api("GET", "/apartments?per_page=500", nullptr, admin, "1").body["data"];
  ASSERT_GT(units.size(), 30u);
  int debtors = 0;
  for (const auto& u : units) {
    const auto id = u["id"].dump();
    auto d = api("GET", "/apartments/" + id + "/debt-breakdown", nullptr, admin, "1").body;
    // The breakdown is read whether or not it is wrapped in "data".
    if (d.contains("data")) d = d["data"];
    double owed = 0;
    for (const char* kind : {"intretinere", "restante", "penalitati", "fond_rulment", "fond_reparatii"})
      owed += d[kind].get<double>();
    const double total = d["total"].get<double>();
    // The listing's balance must match the breakdown total for every unit.
    EXPECT_NEAR(total, u["balance"].get<double>(), 0.001) << "unit " << id;
    // Sums under half a ban count as nothing owed. A unit owing nothing must show zero or a
    // negative total, its advance.
    if (owed > 0.005) {
      ++debtors;
      EXPECT_NEAR(total, owed, 0.001) << "unit " << id;
    } else {
      EXPECT_LE(total, 0.0) << "unit " << id;
    }
    EXPECT_FALSE(d["invariant_broken"].get<bool>()) << "unit " << id;
  }
  // At least five debtors make sure the owed branch was exercised.
  EXPECT_GE(debtors, 5);
}

}  // namespace
}  // namespace dv::test
