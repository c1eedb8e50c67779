// The cash book and the bank books over a real socket on the demo association: a month's entries and
// balances agree with each other, a cash operation is written once or refused with nothing written
// (a payment never above its invoice's remainder), and a bank account's movements carry the balance
// after each, ending on the account's current balance.
#include "service_fixture.h"
#include "store/database.h"

namespace dv::test {
namespace {

// Fixture for tenant "1", the demo association, signed in as its administrator.
class BooksServiceTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    token = sign_in("demo.admin");
  }

  // An empty `who` means the administrator's token; any other value is sent as the token itself.
  // Every call goes to tenant "1".
  Answer call(const std::string& method, const std::string& path, const json& body = nullptr,
              const std::string& who = "") {
    return api(method, path, body, who.empty() ? token : who, "1");
  }

  json get(const std::string& path) {
    auto a = call("GET", path);
    EXPECT_EQ(a.status, 200) << path << " " << a.body.dump();
    return a.body;
  }

  // Reads the first column of the first row of raw SQL straight from the database. Used to prove
  // that refused requests wrote nothing.
  std::int64_t count(const std::string& sql) {
    auto st = service->db().prepare(sql);
    st.step();
    return st.integer(0);
  }

  static std::int64_t bani(const json& lei) { return std::llround(lei.get<double>() * 100.0); }

  std::string token;
};

TEST_F(BooksServiceTest, AMonthsEntriesAndSummariesAddUp) {
  // The working month holds the list payments and two operations typed by hand.
  const auto opening = get("/cash-register/summary?from=1900-01-01&to=2026-01-31")["data"];
  const auto month = get("/cash-register/summary?from=2026-02-01&to=2026-02-28")["data"];
  const auto list = get("/cash-register?from=2026-02-01&to=2026-02-28&per_page=500");
  ASSERT_GT(list["total"].get<int>(), 2);

  std::int64_t income = 0, expense = 0;
  // Sentinels above any real row: "9999" sorts after every ISO date, and 1 << 30 is above any id,
  // so the first entry passes the order check.
  std::string last_date = "9999";
  std::int64_t last_id = 1 << 30;
  for (const auto& e : list["data"]) {
    const auto date = e["entry_date"].get<std::string>();
    const auto id = e["id"].get<std::int64_t>();
    // Newest first: by date, then by id.
    EXPECT_TRUE(date < last_date || (date == last_date && id < last_id)) << e.dump();
    last_date = date;
    last_id = id;
    (e["type"] == "income" ? income : expense) += bani(e["amount"]);
  }
  EXPECT_EQ(bani(month["total_income"]), income);
  EXPECT_EQ(bani(month["total_expense"]), expense);
  // Opening balance plus the month's income minus its expenses must equal the month's closing
  // balance.
  EXPECT_EQ(bani(opening["balance"]) + income - expense, bani(month["balance"]));
  // The ceiling flag is set exactly when the balance is above 5000000 bani.
  EXPECT_EQ(month["over_ceiling"].get<bool>(), bani(month["balance"]) > 5000000);

  // Paged reads give the same rows as one read.
  const auto first = get("/cash-register?from=2026-02-01&to=2026-02-28&per_page=2&page=1");
  EXPECT_EQ(first["data"][1]["id"], list["data"][1]["id"]);
  // Two rows a page, so the last page is the total divided by 2, rounded up, e.g. 5 rows → 3
  // pages.
  EXPECT_EQ(first["last_page"].get<int>(), (list["total"].get<int>() + 1) / 2);

  struct Bad {
    const char* query;
    const char* field;
  };
  // 30 February is not a date and is reported on `from`. An end before the start is reported on
  // `to`.
  for (const auto& b : {Bad{"from=2026-02-30", "from"}, Bad{"from=2026-03-01&to=2026-02-01", "to"}}) {
    auto a = call("GET", std::string("/cash-register/summary?") + b.query);
    EXPECT_EQ(a.status, 422) << b.query;
    EXPECT_TRUE(a.body["errors"].contains(b.field)) << a.body.dump();
  }
}

TEST_F(BooksServiceTest, CashOperationsAreWrittenOnceOrRefusedWithNothingWritten) {
  // An invoice of the demo with something left to pay.
  json invoice;
  // Keeps the last invoice in the list that is not cancelled and has more than 100 bani left to
  // pay.
  const auto invoices = get("/provider-invoices?per_page=200");
  for (const auto& i : invoices["data"])
    if (i["status"] != "cancelled" && bani(i["amount_total"]) - bani(i["amount_paid"]) > 100) invoice = i;
  ASSERT_FALSE(invoice.is_null());
  const auto id = invoice["id"].get<std::int64_t>();
  const auto rest = bani(invoice["amount_total"]) - bani(invoice["amount_paid"]);
  // A valid expense of 12,50. Each refused case changes one member of it through `merge_patch`.
  const json base = {{"entry_date", "2026-03-10"}, {"type", "expense"}, {"amount", "12.50"},
                     {"document_type", "bon_fiscal"}, {"description", "Detergent"}};
  auto with = [&](json patch) {
    json b = base;
    b.merge_patch(patch);
    return b;
  };
  const std::string censor = sign_in("demo.cenzor");

  struct Case {
    const char* name;
    json body;
    int status;
    const char* field;  // the member the 422 names
    std::string who;
  };
  // The future date is 2026-03-17, so the service's current day stands before it. The
  // over-remainder case pays `rest` + 1 ban. The censor sends the valid body but may only read.
  const Case refused[] = {
      {"no explanation", with({{"description", "  "}}), 422, "description", ""},
      {"zero amount", with({{"amount", 0}}), 422, "amount", ""},
      {"three decimals", with({{"amount", 1.005}}), 422, "amount", ""},
      {"future date", with({{"entry_date", "2026-03-17"}}), 422, "entry_date", ""},
      {"unknown document", with({{"document_type", "bilet"}}), 422, "document_type", ""},
      {"unknown category", with({{"category", "diverse"}}), 422, "category", ""},
      {"income paying an invoice", with({{"type", "income"}, {"provider_invoice_id", id}}), 422, "provider_invoice_id", ""},
      {"one ban above the remainder", with({{"amount", static_cast<double>(rest + 1) / 100.0}, {"provider_invoice_id", id}}),
       422, "amount", ""},
      {"unknown invoice", with({{"provider_invoice_id", 999999}}), 422, "provider_invoice_id", ""},
      {"censor only reads", base, 403, nullptr, censor},
  };
  const auto entries_before = count("SELECT COUNT(*) FROM cash_register_entries");
  for (const auto& c : refused) {
    auto a = call("POST", "/cash-register", c.body, c.who);
    EXPECT_EQ(a.status, c.status) << c.name << " " << a.body.dump();
    if (c.field) EXPECT_TRUE(a.body["errors"].contains(c.field)) << c.name << " " << a.body.dump();
  }
  // No entry was written and the invoice's paid amount has not moved.
  EXPECT_EQ(count("SELECT COUNT(*) FROM cash_register_entries"), entries_before);
  EXPECT_EQ(bani(get("/provider-invoices/" + std::to_string(id))["data"]["amount_paid"]), bani(invoice["amount_paid"]));
  EXPECT_EQ(call("GET", "/cash-register", nullptr, censor).status, 200);
  // The censor may read the cash book; the secretary may not.
  EXPECT_EQ(call("GET", "/cash-register", nullptr, sign_in("demo.secretar")).status, 403);

  // Paying the remainder exactly settles the invoice on the operation's date.
  const auto before = get("/cash-register/summary?to=2026-03-16")["data"];
  // No category is sent, yet paying an invoice is filed under the providers' category.
  auto paid = call("POST", "/cash-register",
                   with({{"amount", static_cast<double>(rest) / 100.0}, {"provider_invoice_id", id}, {"notes", "achitat"}}));
  ASSERT_EQ(paid.status, 201) << paid.body.dump();
  EXPECT_EQ(paid.body["data"]["category"], "furnizori");
  EXPECT_EQ(paid.body["data"]["provider_invoice_id"], id);
  const auto settled = get("/provider-invoices/" + std::to_string(id))["data"];
  EXPECT_EQ(settled["amount_paid"], settled["amount_total"]);
  // The invoice is settled on the operation's date, not on the day it was recorded.
  EXPECT_EQ(settled["paid_at"].get<std::string>().substr(0, 10), "2026-03-10");
  const auto after = get("/cash-register/summary?to=2026-03-16")["data"];
  EXPECT_EQ(bani(before["balance"]) - rest, bani(after["balance"]));
  // Nothing is left to pay now.
  auto again = call("POST", "/cash-register", with({{"provider_invoice_id", id}}));
  EXPECT_EQ(again.status, 422);

  // A treasurer records an income; it shows first in its month.
  auto income = call("POST", "/cash-register", with({{"type", "income"}, {"document_type", ""}, {"amount", 40}}),
                     sign_in("demo.trezorier"));
  ASSERT_EQ(income.status, 201) << income.body.dump();
  EXPECT_EQ(income.body["data"]["document_type"], "chitanta");
  const auto march = get("/cash-register?from=2026-03-01&to=2026-03-31");
  // It shares 2026-03-10 with the expense above but has the higher id, so it comes first in the
  // newest-first list.
  EXPECT_EQ(march["data"][0]["id"], income.body["data"]["id"]);
}

TEST_F(BooksServiceTest, BankTransactionsCarryTheBalanceAfterEachAndEndOnTheCurrentBalance) {
  // A new account with the IBAN typed in groups is stored without blanks.
  auto created = call("POST", "/bank-accounts",
                      {{"account_name", "Cont fond rulment"}, {"iban", "ro49 aaaa 1b31 0075 9384 0000"},
                       {"bank_name", "Banca Test"}, {"opening_balance", "100.00"}});
  ASSERT_EQ(created.status, 201) << created.body.dump();
  EXPECT_EQ(created.body["data"]["iban"], "RO49AAAA1B31007593840000");
  const auto path = "/bank-accounts/" + std::to_string(created.body["data"]["id"].get<std::int64_t>()) + "/transactions";
  // This IBAN differs from the valid one above only in its last digit, and it is refused.
  auto bad_iban = call("POST", "/bank-accounts",
                       {{"account_name", "X"}, {"iban", "RO49AAAA1B31007593840001"}, {"bank_name", "B"}});
  EXPECT_EQ(bad_iban.status, 422);

  struct Tx {
    const char* date;
    const char* type;
    double amount;
  };
  // Recorded out of date order: the balance follows the dates.
  const Tx txs[] = {{"2026-03-05", "credit", 50}, {"2026-03-01", "debit", 30}, {"2026-03-09", "debit", 0.01}};
  for (const auto& t : txs) {
    auto a = call("POST", path, {{"transaction_date", t.date}, {"type", t.type}, {"amount", t.amount},
                                 {"description", "Mișcare"}, {"category", "altele"}, {"reference", "REF-1"}});
    ASSERT_EQ(a.status, 201) << a.body.dump();
  }
  const auto list = get(path + "?per_page=500");
  ASSERT_EQ(list["data"].size(), 3u);
  // Newest first, each with its balance after.
  const std::int64_t expected[] = {11999, 12000, 7000};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bani(list["data"][i]["balance_after"]), expected[i]) << i;
  EXPECT_EQ(list["data"][2]["type"], "debit");
  EXPECT_EQ(bani(list["current_balance"]), 11999);
  const auto accounts = get("/bank-accounts");
  // The account list shows the same current balance as the transactions' list.
  for (const auto& a : accounts["data"]) {
    if (a["id"] == created.body["data"]["id"]) EXPECT_EQ(bani(a["current_balance"]), 11999);
  }

  struct Refused {
    const char* name;
    json body;
    int status;
    std::string who;
  };
  // The treasurer, who may record cash income, may only read bank movements.
  const Refused refused[] = {
      {"no date", {{"type", "credit"}, {"amount", 1}, {"description", "x"}}, 422, ""},
      {"no description", {{"transaction_date", "2026-03-02"}, {"amount", 1}}, 422, ""},
      {"amount zero", {{"transaction_date", "2026-03-02"}, {"amount", 0}, {"description", "x"}}, 422, ""},
      {"treasurer only reads", {{"transaction_date", "2026-03-02"}, {"amount", 1}, {"description", "x"}}, 403,
       sign_in("demo.trezorier")},
  };
  for (const auto& r : refused) EXPECT_EQ(call("POST", path, r.body, r.who).status, r.status) << r.name;
  // None of the refused requests added a movement.
  EXPECT_EQ(get(path)["total"], 3);
  EXPECT_EQ(call("GET", "/bank-accounts/999999/transactions").status, 404);
}

}  // namespace
}  // namespace dv::test
