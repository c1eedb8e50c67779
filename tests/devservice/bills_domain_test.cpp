// The bills' money as tables of worked examples: the fund a column feeds, how a payment settles the
// kinds of a bill, what an unpaid bill carries, the month's spreads gathered per apartment, and the
// late-payment penalty by the association's rule.
#include <gtest/gtest.h>

#include "domain/bills.h"

namespace dv::domain::bills {
namespace {

TEST(BillsDomain, ColumnFundFollowsTheNameOnly) {
  struct Case {
    const char* name;
    Fund expected;
  } cases[] = {
      {"Fond de reparații", Fund::repair},
      {"FOND REPARATII bloc", Fund::repair},
      {"Fond rulment", Fund::rolling},
      {"fond de rulment 2026", Fund::rolling},
      {"Fond reparații și fond rulment", Fund::repair},  // both named: the repair fund wins
      {"Fond lift", Fund::none},
      {"Apă rece", Fund::none},
      {"Fondul de reparații", Fund::none},  // "fondul" is not the rule's "fond "
  };
  for (const auto& c : cases) EXPECT_EQ(fund_of(c.name), c.expected) << c.name;
}

TEST(BillsDomain, PaymentSettlesKindsInOrderAndNeverBeyondTheirRest) {
  const Kinds due{10000, 5000, 700, 2000, 3000};  // 207,00 lei
  struct Case {
    const char* name;
    Kinds paid;
    Bani amount;
    Kinds expected;
  } cases[] = {
      {"maintenance first", {}, 6000, {6000, 0, 0, 0, 0}},
      {"then arrears, penalties, rolling, repair", {}, 20700, {10000, 5000, 700, 2000, 3000}},
      {"an overpayment takes only the rest", {}, 50000, {10000, 5000, 700, 2000, 3000}},
      {"what was paid before is skipped", {10000, 2000, 0, 0, 0}, 4000, {0, 3000, 700, 300, 0}},
      {"nothing owed takes nothing", {10000, 5000, 700, 2000, 3000}, 1000, {}},
      {"no money takes nothing", {}, 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(settle(due, c.paid, c.amount), c.expected) << c.name;
}

TEST(BillsDomain, TotalDueIsTheFiveParts) {
  BillMoney m;
  m.expenses = 20000;
  m.repair = 3000;
  m.rolling = 2000;
  m.brought = {4000, 1000, 500};
  m.penalties = 250;
  EXPECT_EQ(m.total_due(), 30750);
  EXPECT_EQ(m.due().total(), m.total_due());
  EXPECT_EQ(m.due(), (Kinds{20000, 5000, 750, 2000, 3000}));
}

TEST(BillsDomain, UnpaidRestIsCarriedByKind) {
  BillMoney m;
  m.expenses = 20000;
  m.repair = 3000;
  m.rolling = 2000;
  m.brought = {4000, 1000, 500};
  m.penalties = 250;
  struct Case {
    const char* name;
    Kinds paid;
    Bani arrears, funds, penalties;
  } cases[] = {
      {"nothing paid", {}, 24000, 6000, 750},
      {"maintenance paid, carried maintenance before carried funds", {20000, 4500, 0, 0, 0}, 0, 5500, 750},
      {"everything paid", m.due(), 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto r = carried(m, c.paid);
    EXPECT_EQ(r.maintenance_arrears, c.arrears) << c.name;
    EXPECT_EQ(r.funds, c.funds) << c.name;
    EXPECT_EQ(r.penalties, c.penalties) << c.name;
    EXPECT_EQ(r.total(), m.total_due() - c.paid.total()) << c.name;
  }
}

TEST(BillsDomain, SpreadsGatherOneLinePerColumnWithFundsByName) {
  const std::vector<Column> columns = {
      {1, "Apă rece", 2, true}, {2, "Fond de reparații", 9, false}, {3, "Curățenie", 1, false}, {4, "Fond rulment", 8, false}};
  // Two invoices on "Apă rece" for apartment 10 (one metered, one not), a fund and a non-penalizable
  // expense; an unknown column is skipped.
  const std::vector<ColumnShare> shares = {
      {1, 10, 1250, 2.5, "per_consumption"}, {1, 10, 750, std::nullopt, "per_person"}, {2, 10, 3000, std::nullopt, "per_quota"},
      {3, 10, 500, std::nullopt, "per_apartment"}, {4, 11, 900, std::nullopt, "per_quota"}, {99, 10, 100000, std::nullopt, "x"},
      {1, 11, 400, 0.8, "per_consumption"}};
  auto got = gather(shares, columns);
  ASSERT_EQ(got.size(), 2u);
  const auto& a = got[10];
  ASSERT_EQ(a.lines.size(), 3u);
  EXPECT_EQ(a.lines[0].name, "Curățenie");  // display order
  EXPECT_EQ(a.lines[1].amount, 2000);
  EXPECT_EQ(a.lines[1].method, "mixed");
  EXPECT_FALSE(a.lines[1].quantity.has_value());  // one of its spreads had no quantity
  EXPECT_EQ(a.expenses, 2500);
  EXPECT_EQ(a.penalizable, 2000);
  EXPECT_EQ(a.repair, 3000);
  EXPECT_EQ(a.rolling, 0);
  const auto& b = got[11];
  EXPECT_EQ(b.rolling, 900);
  EXPECT_EQ(b.expenses, 400);
  ASSERT_TRUE(b.lines[0].quantity.has_value());
  EXPECT_DOUBLE_EQ(*b.lines[0].quantity, 0.8);
}

TEST(BillsDomain, PenaltyIsBaseTimesRateTimesDaysCapped) {
  const PenaltyRule rule{true, 2000, 30, 1000000};  // 0,2 % a day, cap 100 %
  struct Case {
    const char* name;
    Bani base;
    std::int64_t days;
    PenaltyRule rule;
    Bani expected;
  } cases[] = {
      {"20 days on 100,00", 10000, 20, rule, 400},
      {"rounds half up to the ban", 1250, 1, rule, 3},  // 2,5 bani
      {"one day on 0,01", 1, 1, rule, 0},
      {"capped at 100 %", 10000, 600, rule, 10000},
      {"capped at 10 %", 10000, 100, {true, 2000, 30, 100000}, 1000},
      {"off", 10000, 20, {false, 2000, 30, 1000000}, 0},
      {"no days", 10000, 0, rule, 0},
      {"no base", 0, 20, rule, 0},
      {"rate 0", 10000, 20, {true, 0, 30, 1000000}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(penalty_amount(c.base, c.days, c.rule), c.expected) << c.name;
}

TEST(BillsDomain, DatesCountCalendarDays) {
  EXPECT_EQ(days_between("2026-02-28", "2026-03-01"), 1);
  EXPECT_EQ(days_between("2024-02-28", "2024-03-01"), 2);
  EXPECT_EQ(days_between("2026-03-16", "2026-01-16"), -59);
  EXPECT_EQ(add_days("2025-12-20", 30), "2026-01-19");
  EXPECT_EQ(add_days("2026-01-31", 0), "2026-01-31");
}

TEST(BillsDomain, PaymentsSettleOldestPeriodsFirstAndPenaltiesBearNoPenalty) {
  const PenaltyRule rule{true, 2000, 10, 1000000};
  // Three periods; the first carries a billed penalty of 50,00 (never a base).
  const std::vector<PeriodCharge> periods = {
      {2026, 1, "2026-02-10", 10000, 2000, 5000, 1000, 1000},  // penalizable 100, other 20, penalties 50, funds 20
      {2025, 12, "2026-01-10", 10000, 0, 0, 0, 0},
      {2026, 2, "2026-03-10", 8000, 0, 0, 0, 0},
  };
  struct Case {
    const char* name;
    Bani paid;
    std::string today;
    std::vector<PeriodPenalty> expected;
  } cases[] = {
      // December: due 10 Jan + 10 days of grace, so 25 days overdue on 14 Feb; January is still in grace.
      {"nothing paid, only December overdue", 0, "2026-02-14", {{2025, 12, 10000, 25, 500}}},
      {"December paid, January half paid", 10000 + 5000, "2026-03-01",
       {{2026, 1, 5000, 9, 90}}},
      // Paying January's penalizable part, the rest of its maintenance, its penalties and funds leaves
      // nothing of January; February is not overdue yet.
      {"all but February paid", 10000 + 19000, "2026-03-20", {}},
      {"February overdue with part paid", 10000 + 19000 + 3000, "2026-03-31", {{2026, 2, 5000, 11, 110}}},
  };
  for (const auto& c : cases) {
    auto got = penalties_on(periods, c.paid, rule, c.today);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].year * 100 + got[i].month, c.expected[i].year * 100 + c.expected[i].month) << c.name;
      EXPECT_EQ(got[i].base, c.expected[i].base) << c.name;
      EXPECT_EQ(got[i].days_overdue, c.expected[i].days_overdue) << c.name;
      EXPECT_EQ(got[i].amount, c.expected[i].amount) << c.name;
    }
  }
}

}  // namespace
}  // namespace dv::domain::bills
