// The unit sheet's payments overview: a small worked example of how payments spread over the lists and
// the funds, then the demo association's every unit held to the ledger (what is outstanding is the
// register balance, every payment is what its lists took plus its advance), a fresh collection with a
// fund contribution showing up, and a resident kept to their own units.
#include <cmath>

#include "domain/payments_overview.h"
#include "service_fixture.h"

namespace dv::test {
namespace {

namespace po = domain::payments_overview;

TEST(PaymentsOverviewDomain, SpreadsPaymentsOverListsAndFunds) {
  // January billed 100 lei of maintenance and 10 lei of rolling fund; February carried 30 lei of it and
  // billed 120 lei of its own and 5 lei of repair fund.
  std::vector<po::Month> months = {
      {1, 2026, 1, 10000, 0, 0, 0, 1000, 11000, 8000},
      {2, 2026, 2, 12000, 3000, 0, 500, 0, 12500, 15500},
  };
  std::vector<po::Payment> payments = {
      {1, "2026-01-20", 8000, 0, "cash", "101", {}},
      // One payment settling the rest of January (carried) and all of February, with 4,50 lei to spare.
      {2, "2026-02-25", 16000, 0, "bank_transfer", "102", {}},
      // A receipt for the lift fund, apart from the lists.
      {{}, "2026-02-26", 2500, 0, "cash", "103", "custom_1"},
  };
  std::vector<po::Allocation> allocations = {
      {1, 1, 7000, 0, 0, 1000, 0},
      {2, 2, 12000, 3000, 0, 0, 500},
  };
  const std::map<std::string, std::string> labels = {
      {"rulment", "Fond de rulment"}, {"reparatii", "Fond de reparații"}, {"custom_1", "Fond lift"}};
  const auto o = po::build(months, payments, allocations, -450, labels, 12);

  ASSERT_EQ(o.payments.size(), 3u);
  EXPECT_EQ(o.payments[0].payment.receipt_number, "103");  // newest first
  EXPECT_TRUE(o.payments[0].applied_to.empty());
  EXPECT_EQ(o.payments[0].fund_label, "Fond lift");
  EXPECT_EQ(o.payments[1].applied_to.size(), 1u);
  EXPECT_EQ(o.payments[1].applied_to[0].period, "2026-02");
  EXPECT_EQ(o.payments[1].applied_to[0].amount, 15500);
  EXPECT_EQ(o.payments[1].advance, 500);
  EXPECT_EQ(o.payments[2].applied_to[0].period, "2026-01");
  EXPECT_EQ(o.payments[2].advance, 0);

  ASSERT_EQ(o.funds.size(), 3u);  // rolling and repair first, then the association's own
  EXPECT_EQ(o.funds[0].label, "Fond de rulment");
  EXPECT_EQ(o.funds[0].contributed, 1000);
  EXPECT_EQ(o.funds[1].label, "Fond de reparații");
  EXPECT_EQ(o.funds[1].contributed, 500);
  EXPECT_EQ(o.funds[2].label, "Fond lift");
  EXPECT_EQ(o.funds[2].movements.at(0).receipt_number, "103");

  EXPECT_EQ(o.totals.paid, 26500);
  EXPECT_EQ(o.totals.in_funds, 4000);
  EXPECT_EQ(o.totals.outstanding, 0);
  EXPECT_EQ(o.totals.advance, 450);
  EXPECT_EQ(o.totals.billed, 23500);
  ASSERT_EQ(o.months.size(), 2u);
  EXPECT_EQ(o.months[0].month, 2);  // newest first

  // Only the newest months are listed and billed, yet a payment of an older list still finds it.
  const auto recent = po::build(months, payments, allocations, 0, labels, 1);
  ASSERT_EQ(recent.months.size(), 1u);
  EXPECT_EQ(recent.totals.billed, 12500);
  EXPECT_EQ(recent.payments[2].applied_to.at(0).period, "2026-01");
}

class PaymentsOverviewTest : public ServiceTest {
 protected:
  static std::int64_t bani(const json& lei) { return std::llround(lei.get<double>() * 100.0); }
  json overview(std::int64_t unit, const std::string& token) {
    auto a = api("GET", "/apartments/" + std::to_string(unit) + "/payments-overview", nullptr, token, "1");
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body["data"];
  }
};

TEST_F(PaymentsOverviewTest, AgreesWithTheRegisterForEveryDemoUnit) {
  const auto admin = sign_in("demo.admin");
  const auto units = api("GET", "/apartments?per_page=500", nullptr, admin, "1").body["data"];
  ASSERT_GT(units.size(), 10u);
  int with_payments = 0;
  int with_funds = 0;
  for (const auto& unit : units) {
    const auto id = unit["id"].get<std::int64_t>();
    const auto o = overview(id, admin);
    SCOPED_TRACE("apartment " + unit["number"].get<std::string>());
    const auto balance = bani(unit["balance"]);
    EXPECT_EQ(bani(o["totals"]["outstanding"]), std::max<std::int64_t>(balance, 0));
    EXPECT_EQ(bani(o["totals"]["advance"]), std::max<std::int64_t>(-balance, 0));
    std::int64_t paid = 0;
    for (const auto& p : o["payments"]) {
      std::int64_t applied = 0;
      for (const auto& a : p["applied_to"]) applied += bani(a["amount"]);
      const auto net = bani(p["amount"]) - bani(p["refunded"]);
      if (p["fund"].is_null()) EXPECT_EQ(applied + bani(p["advance"]), net) << p.dump();
      paid += net;
    }
    EXPECT_EQ(bani(o["totals"]["paid"]), paid);
    std::int64_t in_funds = 0;
    for (const auto& f : o["funds"]) in_funds += bani(f["balance"]);
    EXPECT_EQ(bani(o["totals"]["in_funds"]), in_funds);
    for (const auto& m : o["months"]) EXPECT_EQ(bani(m["remaining"]), bani(m["due"]) - bani(m["paid"]));
    with_payments += o["payments"].empty() ? 0 : 1;
    with_funds += o["funds"].empty() ? 0 : 1;
  }
  EXPECT_GT(with_payments, 10);
  EXPECT_GT(with_funds, 10);

  // A resident reaches their own unit only.
  const auto resident = sign_in("demo.locatar");
  int own = 0;
  for (const auto& unit : units) {
    const auto status =
        api("GET", "/apartments/" + std::to_string(unit["id"].get<std::int64_t>()) + "/payments-overview", nullptr,
            resident, "1")
            .status;
    EXPECT_TRUE(status == 200 || status == 404);
    own += status == 200 ? 1 : 0;
  }
  EXPECT_GE(own, 1);
  EXPECT_LT(own, static_cast<int>(units.size()));
}

TEST_F(PaymentsOverviewTest, ACollectionShowsWhatItSettledAndItsFundReceipt) {
  const auto admin = sign_in("demo.admin");
  std::int64_t unit = 0;
  const auto units = api("GET", "/apartments?per_page=500", nullptr, admin, "1").body["data"];
  for (const auto& a : units)
    if (a["balance"].get<double>() > 200) {
      unit = a["id"].get<std::int64_t>();
      break;
    }
  ASSERT_GT(unit, 0);
  const auto before = overview(unit, admin);
  auto issued = api("POST", "/receipts",
                    {{"apartment_id", unit},
                     {"receipt_date", "2026-03-16"},
                     {"payer_name", "Plătitor Test"},
                     {"description", "Plată întreținere"},
                     {"payment_method", "cash"},
                     {"amount", 130},
                     {"items", {{{"category", "intretinere"}, {"amount", 100}}, {{"category", "fond_custom_1"}, {"amount", 30}}}}},
                    admin, "1");
  ASSERT_EQ(issued.status, 201) << issued.body.dump();
  const auto after = overview(unit, admin);
  EXPECT_EQ(bani(after["totals"]["paid"]) - bani(before["totals"]["paid"]), 13000);
  EXPECT_EQ(bani(before["totals"]["outstanding"]) - bani(after["totals"]["outstanding"]), 10000);
  ASSERT_GE(after["payments"].size(), 2u);
  // The newest two are the collection's receipts: the lists' part and the lift fund's.
  std::int64_t to_lists = 0, to_fund = 0;
  for (int i = 0; i < 2; ++i) {
    const auto& p = after["payments"][i];
    EXPECT_EQ(p["date"], "2026-03-16");
    EXPECT_EQ(p["method_label"], "Numerar");
    if (p["fund"].is_null()) {
      for (const auto& a : p["applied_to"]) to_lists += bani(a["amount"]);
    } else {
      to_fund += bani(p["amount"]);
    }
  }
  EXPECT_EQ(to_lists, 10000);
  EXPECT_EQ(to_fund, 3000);
  EXPECT_EQ(bani(after["totals"]["in_funds"]) - bani(before["totals"]["in_funds"]), 3000);
}

}  // namespace
}  // namespace dv::test
