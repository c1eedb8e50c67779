// Card payments from the application: the calculations as tables, then the service end to end —
// refusals at the start, a confirmation booked once (replay, cancel, expiry), a carried rest paid once
// and the resident's reach limited to their own units.
#include <gtest/gtest.h>

#include "domain/online_payments.h"
#include "service_fixture.h"
#include "store/association_repository.h"

namespace dv::test {
namespace {

namespace op = domain::online_payments;

// Lei text converts to whole bani, rounding at the third decimal: 150.157 → 15016, 150.152 →
// 15015, and 0.005 → 1 but 0.004 → 0. Empty text, a trailing or leading dot, exponents, signs and
// a second dot all give nullopt.
TEST(OnlinePaymentsDomain, LeiTextInWholeBani) {
  const struct {
    const char* text;
    std::optional<op::Bani> bani;
  } cases[] = {
      {"150.15", 15015}, {"150", 15000},  {"150.1", 15010},       {"150.157", 15016}, {"150.152", 15015},
      {"0.005", 1},      {"0.004", 0},    {"99999.999", 10000000}, {"", std::nullopt}, {"12.", std::nullopt},
      {".5", std::nullopt}, {"1e3", std::nullopt}, {"-3", std::nullopt}, {"1.2.3", std::nullopt},
  };
  // The text is streamed with each failure so the failing input is named.
  for (const auto& c : cases) EXPECT_EQ(op::bani_of_lei_text(c.text), c.bani) << c.text;
}

// check_initiate returns an empty problem when the start is allowed. The ceiling is the sum of the
// rests: 10010 + 5005 = 15015, so 15016 bani is one ban over and the message shows 150,15 lei.
TEST(OnlinePaymentsDomain, WhatMayStart) {
  const op::BillToPay feb{1, 5, "Februarie 2026", 10010};
  const op::BillToPay mar{2, 5, "Martie 2026", 5005};
  // Each variant copies a good bill and changes one field, so each case fails for a single reason.
  op::BillToPay carried = feb;
  carried.carried = true;
  op::BillToPay pending = mar;
  pending.pending = true;
  op::BillToPay paid = mar;
  paid.rest = 0;
  op::BillToPay other_unit = mar;
  other_unit.apartment_id = 6;
  const struct {
    const char* name;
    std::vector<op::BillToPay> bills;
    op::Bani amount;
    std::string problem;
  } cases[] = {
      {"two bills, the whole rest", {feb, mar}, 15015, ""},
      {"a part", {feb, mar}, 1, ""},
      {"one ban above", {feb, mar}, 15016, "Suma depășește restul de plată al listelor alese (150,15 lei)."},
      {"nothing named", {}, 100, "Selectează cel puțin o factură."},
      {"zero", {feb}, 0, "Suma trebuie să fie mai mare decât 0."},
      {"carried into a later list", {carried, mar}, 100, "Lista de plată pe Februarie 2026 nu mai are rest de plată."},
      {"already paid", {paid}, 100, "Lista de plată pe Martie 2026 nu mai are rest de plată."},
      {"held by another payment", {feb, pending}, 100,
       "Lista de plată pe Martie 2026 are deja o plată în procesare — așteaptă confirmarea băncii."},
      {"two units", {feb, other_unit}, 100, "Listele plătite odată trebuie să fie ale aceluiași apartament."},
  };
  for (const auto& c : cases) EXPECT_EQ(op::check_initiate(c.bills, c.amount).problem, c.problem) << c.name;
  // payable is the sum of the selected rests (15015) even when only 1 ban is being paid.
  EXPECT_EQ(op::check_initiate({feb, mar}, 1).payable, 15015);
}

// Only a pending payment moves. Up to kExpirySeconds inclusive, success completes and books while
// a cancel only cancels. One second later it expires without booking. Settled states ignore any
// outcome.
TEST(OnlinePaymentsDomain, NotificationMovesOnlyAPendingPaymentInTime) {
  const std::int64_t start = 1'000'000;
  const struct {
    const char* stored;
    std::int64_t after;
    bool success;
    op::Decision expected;
  } cases[] = {
      {"pending", 60, true, {"completed", true, true}},
      {"pending", 60, false, {"cancelled", false, true}},
      {"pending", op::kExpirySeconds, true, {"completed", true, true}},
      {"pending", op::kExpirySeconds + 1, true, {"expired", false, true}},
      {"completed", 60, true, {"completed", false, false}},
      {"completed", 60, false, {"completed", false, false}},
      {"cancelled", 60, true, {"cancelled", false, false}},
      {"expired", 60, true, {"expired", false, false}},
  };
  for (const auto& c : cases) {
    // start is the time the payment was created, and start + after is the time the notification
    // arrives.
    const auto d = op::on_notification(c.stored, start, start + c.after, c.success);
    EXPECT_EQ(d.status, c.expected.status) << c.stored << " +" << c.after;
    EXPECT_EQ(d.book, c.expected.book) << c.stored << " +" << c.after;
    EXPECT_EQ(d.changed, c.expected.changed) << c.stored << " +" << c.after;
  }
}

// The signature binds payment id, token and outcome together, so changing any one of them or the
// key makes it fail. An empty key never verifies, even against its own signature.
TEST(OnlinePaymentsDomain, SignatureCoversPaymentTokenAndOutcome) {
  const std::string key = "00112233445566778899aabbccddeeff";
  const auto text = op::signed_text(7, "tok", true);
  const auto sig = op::signature(key, text);
  // The signature is 64 characters long.
  EXPECT_EQ(sig.size(), 64u);
  EXPECT_TRUE(op::signature_ok(key, text, sig));
  EXPECT_FALSE(op::signature_ok(key, op::signed_text(7, "tok", false), sig));  // a cancel cannot become a payment
  EXPECT_FALSE(op::signature_ok(key, op::signed_text(8, "tok", true), sig));   // nor move to another payment
  EXPECT_FALSE(op::signature_ok("ffeeddccbbaa99887766554433221100", text, sig));
  EXPECT_FALSE(op::signature_ok("", text, op::signature("", text)));           // no key, no confirmation
}

// This fixture turns card payments on for association 1 and drives the notify route with correctly
// signed messages.
class OnlinePaymentsTest : public ServiceTest {
 protected:
  // The same key is stored as the association's secret in card_payments_on and used to sign in
  // notify, so the two must stay equal.
  const std::string kKey = "00112233445566778899aabbccddeeff";

  void SetUp() override {
    ServiceTest::SetUp();
    resident = sign_in("demo.locatar");
    // The resident's first apartment from the residents table; every bill, balance and ledger
    // query below is scoped to it.
    apartment = scalar("SELECT r.apartment_id FROM residents r JOIN users u ON u.id = r.user_id "
                       "WHERE u.email = 'demo.locatar@domusvera.test' LIMIT 1");
  }

  // The seed's lists of the resident are paid; the working month's lists give it one to pay.
  void february_lists() {
    // February's lists are generated by the admin for tenant 1. A 409 is accepted, so calling this
    // twice, directly and again through card_payments_on, is harmless.
    auto made = api("POST", "/bills/generate", {{"year", 2026}, {"month", 2}}, sign_in("demo.admin"), "1");
    ASSERT_TRUE(made.status == 200 || made.status == 409) << made.body.dump();
  }

  void card_payments_on() {
    february_lists();
    store::OnlinePaymentRow on;
    on.merchant_id = "DEMO1234";
    on.secret_key = kKey;
    on.verified = true;
    on.enabled = true;
    // A verified, enabled row with merchant and key replaces association 1's settings; saving a
    // default row turns card payments off again.
    store::AssociationRepository(service->db()).save_online_payments(1, on);
  }

  std::int64_t scalar(const std::string& sql) {
    auto st = service->db().prepare(sql);
    // Returns -1 when the query yields no row. The carried-list case uses this to expect 404 for a
    // missing id.
    return st.step() ? st.integer(0) : -1;
  }

  // The resident's bills still asking money, oldest first: (id, rest in bani).
  std::vector<std::pair<std::int64_t, std::int64_t>> open_bills() {
    auto page = api("GET", "/bills?per_page=60&apartment_id=" + std::to_string(apartment), nullptr, resident, "1");
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& b : page.body["data"])
      if (b["payable_amount"].get<double>() > 0.005)
        out.push_back({b["id"].get<std::int64_t>(), std::llround(b["payable_amount"].get<double>() * 100)});
    std::sort(out.begin(), out.end());
    return out;
  }

  std::int64_t balance_bani() {
    auto d = api("GET", "/dashboard?apartment_id=" + std::to_string(apartment), nullptr, resident, "1").body;
    // current_balance is read under "data" when present and otherwise at the top level, then
    // turned into bani.
    return std::llround((d["data"].contains("current_balance") ? d["data"]["current_balance"] : d["current_balance"])
                            .get<double>() * 100);
  }

  // The token of the payment's stand-in page, read from the address the start answered.
  static std::string token_of(const Answer& started) {
    const auto url = started.body["data"]["form_page_url"].get<std::string>();
    return url.substr(url.find("token=") + 6);
  }

  Answer notify(std::int64_t id, const std::string& token, bool success, json extra = json::object()) {
    // The signature covers id, token and outcome with kKey. The extra members are merged
    // afterwards and overwrite any key of the same name.
    json body = {{"payment_id", id},
                 {"outcome", success ? "success" : "cancel"},
                 {"signature", op::signature(kKey, op::signed_text(id, token, success))}};
    body.update(extra);
    // Sent without a bearer token; the signature alone authenticates the bank's message.
    return api("POST", "/payments/euplatesc/notify", body);
  }

  // Sums the credits of this unit's "Plată online card" ledger rows; the total is 0 when there are
  // none.
  std::int64_t ledger_credits() {
    return scalar("SELECT COALESCE(SUM(credit_bani), 0) FROM apartment_ledger WHERE apartment_id = " +
                  std::to_string(apartment) + " AND description = 'Plată online card'");
  }

  std::string resident;
  std::int64_t apartment = 0;
};

TEST_F(OnlinePaymentsTest, StartRefusesWhatTheInterfaceAlsoChecks) {
  february_lists();
  auto bills = open_bills();
  ASSERT_FALSE(bills.empty());
  const auto first = bills.front().first;
  // With card payments off, nothing starts.
  store::AssociationRepository(service->db()).save_online_payments(1, store::OnlinePaymentRow{});
  EXPECT_EQ(api("POST", "/payments/euplatesc/initiate", {{"bill_ids", {first}}, {"amount", 1}}, resident, "1").status, 422);
  card_payments_on();

  std::int64_t total = 0;
  json ids = json::array();
  // total is the sum of every open rest in bani, and ids names all open bills together.
  for (auto [id, rest] : bills) total += rest, ids.push_back(id);
  // other is a bill of a different unit in tenant 1. carried is a list of this unit that points to
  // a later one, or -1 when none exists.
  const auto other = scalar("SELECT id FROM bills WHERE tenant_id = 1 AND apartment_id <> " + std::to_string(apartment) +
                            " ORDER BY id LIMIT 1");
  const auto carried = scalar("SELECT id FROM bills WHERE apartment_id = " + std::to_string(apartment) +
                              " AND superseded_by IS NOT NULL LIMIT 1");
  // Each refusal must answer with a "message", and together they must leave the online_payments
  // table empty.
  const struct {
    const char* name;
    json body;
    int status;
  } cases[] = {
      {"nothing named", {{"bill_ids", json::array()}, {"amount", 1}}, 422},
      {"another unit's bill", {{"bill_ids", {other}}, {"amount", 1}}, 403},
      {"an unknown bill", {{"bill_ids", {999999}}, {"amount", 1}}, 404},
      {"zero", {{"bill_ids", ids}, {"amount", 0}}, 422},
      {"negative", {{"bill_ids", ids}, {"amount", -5}}, 422},
      {"unreadable", {{"bill_ids", ids}, {"amount", "zece"}}, 422},
      {"one ban above the rest", {{"bill_ids", ids}, {"amount", (total + 1) / 100.0}}, 422},
      {"a list carried into a later one", {{"bill_ids", {carried}}, {"amount", 1}}, carried > 0 ? 422 : 404},
  };
  for (const auto& c : cases) {
    auto a = api("POST", "/payments/euplatesc/initiate", c.body, resident, "1");
    EXPECT_EQ(a.status, c.status) << c.name << " " << a.body.dump();
    EXPECT_TRUE(a.body.contains("message")) << c.name;
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM online_payments"), 0);

  // The whole combined rest, total / 100.0 lei, is allowed.
  auto started = api("POST", "/payments/euplatesc/initiate", {{"bill_ids", ids}, {"amount", total / 100.0}}, resident, "1");
  ASSERT_EQ(started.status, 201) << started.body.dump();
  const auto id = started.body["data"]["payment_id"].get<std::int64_t>();
  // The bills now wait for the bank, so a second start on them is refused.
  auto again = api("POST", "/payments/euplatesc/initiate", {{"bill_ids", {first}}, {"amount", 1}}, resident, "1");
  EXPECT_EQ(again.status, 422);
  // The refusal names the payment in progress on that bill.
  EXPECT_NE(again.body["message"].get<std::string>().find("plată în procesare"), std::string::npos);
  auto shown = api("GET", "/bills/" + std::to_string(first), nullptr, resident, "1");
  // The bill exposes the id of the payment that holds it.
  EXPECT_EQ(shown.body["data"]["pending_payment"]["payment_id"], id);
  EXPECT_EQ(api("GET", "/payments/" + std::to_string(id), nullptr, resident, "1").body["data"]["status"], "pending");
}

TEST_F(OnlinePaymentsTest, ConfirmationBooksTheStoredAmountOnce) {
  card_payments_on();
  const auto bills = open_bills();
  ASSERT_FALSE(bills.empty());
  // The open bill with the highest id.
  const auto bill = bills.back().first;
  const auto before = balance_bani();
  // The count before the test, so exactly one new confirmation can be checked later.
  const auto confirmations = scalar("SELECT COUNT(*) FROM notifications WHERE type = 'payment_confirmed'");
  auto start = [&](double lei) {
    auto a = api("POST", "/payments/euplatesc/initiate", {{"bill_ids", {bill}}, {"amount", lei}}, resident, "1");
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a;
  };

  // The stand-in page shows the amount and both buttons, and asks for no card data.
  auto started = start(12.34);
  const auto id = started.body["data"]["payment_id"].get<std::int64_t>();
  const auto token = token_of(started);
  const auto url = started.body["data"]["form_page_url"].get<std::string>();
  // The page is fetched from "/plata-card" onward with no bearer token. It must show 12.34 with a
  // comma, both buttons, and a notice that nothing is charged there.
  auto page = request("GET", url.substr(url.find("/plata-card")));
  ASSERT_EQ(page.status, 200);
  const auto html = page.body.get<std::string>();
  for (const char* text : {"12,34 lei", "Plătește", "Anulează plata", "nu încasează nimic"})
    EXPECT_NE(html.find(text), std::string::npos) << text;
  // A wrong token on a real payment id answers 404.
  EXPECT_EQ(request("GET", "/plata-card/euplatesc?payment=" + std::to_string(id) + "&token=x").status, 404);

  // A notification not signed with the association's key changes nothing.
  auto forged = api("POST", "/payments/euplatesc/notify",
                    {{"payment_id", id}, {"outcome", "success"}, {"signature", op::signature("bad", "x")}});
  EXPECT_EQ(forged.status, 403);
  EXPECT_EQ(balance_bani(), before);

  // Confirmed: the stored 12,34 lei, whatever amount the notification carries; then replayed.
  auto ok = notify(id, token, true, {{"amount", 9999}});
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  EXPECT_EQ(ok.body["data"]["status"], "completed");
  EXPECT_EQ(ok.body["data"]["booked"], true);
  EXPECT_EQ(balance_bani(), before - 1234);
  EXPECT_EQ(ledger_credits(), 1234);
  // Replays with either outcome answer 200, keep the status completed, and report booked as false.
  for (bool success : {true, false}) {
    auto replay = notify(id, token, success);
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.body["data"]["status"], "completed");
    EXPECT_EQ(replay.body["data"]["booked"], false);
  }
  EXPECT_EQ(balance_bani(), before - 1234);
  EXPECT_EQ(ledger_credits(), 1234);
  EXPECT_EQ(api("GET", "/payments/" + std::to_string(id), nullptr, resident, "1").body["data"]["status"], "completed");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM notifications WHERE type = 'payment_confirmed'"), confirmations + 1);
  // Once the payment completes, the bill no longer shows a pending payment.
  EXPECT_TRUE(api("GET", "/bills/" + std::to_string(bill), nullptr, resident, "1").body["data"]["pending_payment"].is_null());

  // Cancelled: nothing booked, and a later success does not revive it.
  auto cancelled = start(5);
  const auto cid = cancelled.body["data"]["payment_id"].get<std::int64_t>();
  EXPECT_EQ(notify(cid, token_of(cancelled), false).body["data"]["status"], "cancelled");
  EXPECT_EQ(notify(cid, token_of(cancelled), true).body["data"]["status"], "cancelled");
  EXPECT_EQ(balance_bani(), before - 1234);

  // Left alone past 30 minutes: expired, the bill free again, a late confirmation books nothing.
  auto late = start(7);
  const auto lid = late.body["data"]["payment_id"].get<std::int64_t>();
  // The test clock is moved to a fixed later time. The expiry is applied when the payment is read,
  // and that read also frees the bill.
  ASSERT_EQ(request("POST", "/__test/clock", {{"now", "2026-03-16T10:31:00+02:00"}}).status, 200);
  EXPECT_EQ(api("GET", "/payments/" + std::to_string(lid), nullptr, resident, "1").body["data"]["status"], "expired");
  EXPECT_TRUE(api("GET", "/bills/" + std::to_string(bill), nullptr, resident, "1").body["data"]["pending_payment"].is_null());
  // A late success on an expired payment keeps it expired and books nothing.
  EXPECT_EQ(notify(lid, token_of(late), true).body["data"]["status"], "expired");
  EXPECT_EQ(balance_bani(), before - 1234);
  EXPECT_EQ(ledger_credits(), 1234);
}

TEST_F(OnlinePaymentsTest, AmountSettlesTheList) {
  card_payments_on();
  const auto bills = open_bills();
  // The case needs exactly one open bill. Paying 1,50 lei makes it partially_paid, and paying the
  // reported rest makes it paid.
  ASSERT_EQ(bills.size(), 1u);
  const auto [id, rest] = bills[0];
  auto bill = [&] { return api("GET", "/bills/" + std::to_string(id), nullptr, resident, "1").body["data"]; };
  const auto before = balance_bani();
  auto part = api("POST", "/payments/euplatesc/initiate", {{"bill_ids", {id}}, {"amount", 1.5}}, resident, "1");
  ASSERT_EQ(part.status, 201) << part.body.dump();
  ASSERT_EQ(notify(part.body["data"]["payment_id"].get<std::int64_t>(), token_of(part), true).status, 200);
  EXPECT_EQ(bill()["status"], "partially_paid");
  EXPECT_EQ(balance_bani(), before - 150);
  const auto left = std::llround(bill()["payable_amount"].get<double>() * 100);
  // The new rest may not exceed the old rest minus the 150 bani just paid.
  EXPECT_LE(left, rest - 150);
  auto rest_paid = api("POST", "/payments/euplatesc/initiate", {{"bill_ids", {id}}, {"amount", left / 100.0}}, resident, "1");
  ASSERT_EQ(rest_paid.status, 201) << rest_paid.body.dump();
  ASSERT_EQ(notify(rest_paid.body["data"]["payment_id"].get<std::int64_t>(), token_of(rest_paid), true).status, 200);
  EXPECT_EQ(bill()["status"], "paid");
  EXPECT_EQ(std::llround(bill()["payable_amount"].get<double>() * 100), 0);
  // The summary shows debt only; what the unit held as credit beforehand stays credit.
  EXPECT_EQ(balance_bani(), std::max<std::int64_t>(0, before - 150 - left));
}

// The unit's January receipt cancelled leaves January owing; February carries that rest, so January is
// no longer payable on its own. Card money on February covers the carried rest once: January keeps
// pointing at February and is not settled a second time, February's rest drops by exactly the amount,
// and the account sheet gets one credit per confirmed payment.
TEST_F(OnlinePaymentsTest, ACarriedRestIsPaidOnceThroughTheListThatCarriesIt) {
  // The unit's latest issued receipt; the admin cancels it before card_payments_on generates
  // February's lists.
  const auto receipt = scalar("SELECT id FROM receipts WHERE apartment_id = " + std::to_string(apartment) +
                              " AND status = 'issued' ORDER BY receipt_date DESC, id DESC LIMIT 1");
  ASSERT_GT(receipt, 0);
  auto cancelled = api("POST", "/receipts/" + std::to_string(receipt) + "/cancel", {{"cancelled_reason", "test"}},
                       sign_in("demo.admin"), "1");
  ASSERT_EQ(cancelled.status, 200) << cancelled.body.dump();
  card_payments_on();

  auto bill = [&](std::int64_t id) { return api("GET", "/bills/" + std::to_string(id), nullptr, resident, "1").body["data"]; };
  auto rest_of = [&](std::int64_t id) { return std::llround(bill(id)["payable_amount"].get<double>() * 100); };
  const auto open = open_bills();
  ASSERT_EQ(open.size(), 1u);
  const auto february = open[0].first;
  // January is the unit's bill whose superseded_by points at the single open February list.
  const auto january = scalar("SELECT id FROM bills WHERE apartment_id = " + std::to_string(apartment) +
                              " AND superseded_by = " + std::to_string(february));
  ASSERT_GT(january, 0);
  // carried is January's amount_to_pay in bani. February's rest must exceed carried + 100, so the
  // first payment leaves February partially paid.
  const auto carried = std::llround(bill(january)["amount_to_pay"].get<double>() * 100);
  ASSERT_GT(carried, 0);
  ASSERT_GT(open[0].second, carried + 100);
  // January alone cannot be paid: its rest is February's now.
  EXPECT_EQ(api("POST", "/payments/euplatesc/initiate", {{"bill_ids", {january}}, {"amount", 1}}, resident, "1").status, 422);

  const auto before = balance_bani();
  const auto credits = ledger_credits();
  // A failing ASSERT inside this lambda ends only the lambda, not the whole test.
  auto pay = [&](std::int64_t bani) {
    auto started = api("POST", "/payments/euplatesc/initiate", {{"bill_ids", {february}}, {"amount", bani / 100.0}}, resident, "1");
    ASSERT_EQ(started.status, 201) << started.body.dump();
    ASSERT_EQ(notify(started.body["data"]["payment_id"].get<std::int64_t>(), token_of(started), true).status, 200);
  };

  // For example, with carried at 5000 bani the first payment is 5100, and February's rest drops by
  // exactly 5100.
  const auto first = carried + 100;
  pay(first);
  EXPECT_EQ(bill(february)["status"], "partially_paid");
  EXPECT_EQ(rest_of(february), open[0].second - first);
  // January still points at February and owes nothing, so the carried amount is not settled twice.
  EXPECT_EQ(bill(january)["superseded_by"]["id"], february);
  EXPECT_EQ(rest_of(january), 0);
  EXPECT_EQ(ledger_credits() - credits, first);
  EXPECT_EQ(balance_bani(), before - first);

  // second is exactly February's remaining rest, which settles it.
  const auto second = open[0].second - first;
  pay(second);
  EXPECT_EQ(bill(february)["status"], "paid");
  EXPECT_EQ(rest_of(february), 0);
  EXPECT_EQ(rest_of(january), 0);
  EXPECT_EQ(ledger_credits() - credits, first + second);
  // One ledger row per confirmed payment: two in all.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM apartment_ledger WHERE apartment_id = " + std::to_string(apartment) +
                   " AND description = 'Plată online card'"),
            2);
}

TEST_F(OnlinePaymentsTest, AResidentReachesOnlyTheirOwnUnits) {
  card_payments_on();
  // Another active unit in tenant 1 and one of its bills.
  const auto other_unit = scalar("SELECT id FROM apartments WHERE tenant_id = 1 AND is_active = 1 AND id <> " +
                                 std::to_string(apartment) + " ORDER BY id LIMIT 1");
  const auto other_bill = scalar("SELECT id FROM bills WHERE apartment_id = " + std::to_string(other_unit) + " LIMIT 1");
  // A payment of the administrator's own is not the resident's to read either.
  const auto mine = open_bills();
  // The payment is started by the resident, and the admin then tries to read it.
  auto started = api("POST", "/payments/euplatesc/initiate", {{"bill_ids", {mine.front().first}}, {"amount", 1}}, resident, "1");
  ASSERT_EQ(started.status, 201);
  const auto payment = std::to_string(started.body["data"]["payment_id"].get<std::int64_t>());
  const auto admin = sign_in("demo.admin");
  const struct {
    const char* name;
    std::string method, path;
    json body;
    std::string token;
    int status;
  } cases[] = {
      {"another unit's bill", "GET", "/bills/" + std::to_string(other_bill), nullptr, resident, 404},
      {"its slip", "GET", "/bills/" + std::to_string(other_bill) + "/pdf", nullptr, resident, 404},
      {"its paperless choice", "PUT", "/me/paperless", {{"paperless", true}, {"apartment_ids", {other_unit}}}, resident, 403},
      {"someone else's payment", "GET", "/payments/" + payment, nullptr, admin, 404},
  };
  // Every request is sent for tenant 1. Reads of what is not the caller's answer 404, while the
  // paperless change for another unit answers 403.
  for (const auto& c : cases) EXPECT_EQ(api(c.method, c.path, c.body, c.token, "1").status, c.status) << c.name;

  // The own unit's choice goes through and reads back.
  auto set = api("PUT", "/me/paperless", {{"paperless", true}, {"apartment_ids", {apartment}}}, resident, "1");
  ASSERT_EQ(set.status, 200) << set.body.dump();
  // Only the resident's own unit is listed, now with paperless slips on, and the other unit's flag
  // is still 0.
  auto read = api("GET", "/me/paperless", nullptr, resident, "1").body["data"];
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]["apartment_id"], apartment);
  EXPECT_EQ(read[0]["paperless_slips"], true);
  EXPECT_EQ(scalar("SELECT paperless_slips FROM apartments WHERE id = " + std::to_string(other_unit)), 0);
}

}  // namespace
}  // namespace dv::test
