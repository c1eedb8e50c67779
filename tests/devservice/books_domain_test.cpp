// The books without the service: running balances forwards from an opening balance and backwards
// from a closing one, the cash ceiling, and what a cash payment may pay of a provider invoice.
#include <gtest/gtest.h>

#include "domain/books.h"

namespace dv::domain::books {
namespace {

using Moves = std::vector<Movement>;
using Balances = std::vector<Bani>;

TEST(BookBalances, ForwardFromTheOpeningAndBackFromTheClosingAgree) {
  struct Case {
    const char* name;
    Bani opening;
    Moves oldest_first;
    Balances expected;
  };
  const Case cases[] = {
      {"income then expense", 10000, {{"2026-03-02", 1, 5000}, {"2026-03-05", 2, -3000}}, {15000, 12000}},
      {"below zero and back", 100, {{"2026-03-01", 1, -250}, {"2026-03-01", 2, 300}}, {-150, 150}},
      {"bani kept exact over many steps", 0,
       {{"2026-03-01", 1, 1}, {"2026-03-01", 2, 1}, {"2026-03-01", 3, 1}, {"2026-03-02", 4, -3}}, {1, 2, 3, 0}},
      {"empty month", 4200, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(balances_after(c.opening, c.oldest_first), c.expected) << c.name;
    // The same rows newest first, walked back from the closing balance, show the same balances.
    Moves newest(c.oldest_first.rbegin(), c.oldest_first.rend());
    Balances back = balances_back_from(c.opening + net(c.oldest_first), newest);
    EXPECT_EQ(Balances(back.rbegin(), back.rend()), c.expected) << c.name;
  }
}

TEST(BookBalances, ATruncatedListWalkedBackFromTheClosingKeepsEachRowsTrueBalance) {
  // Opening 100,00; four entries; only the two newest are shown.
  const Moves all = {{"2026-03-01", 1, 5000}, {"2026-03-02", 2, -3000}, {"2026-03-03", 3, 700}, {"2026-03-04", 4, -200}};
  const auto full = balances_after(10000, all);
  const Moves newest_two = {all[3], all[2]};
  EXPECT_EQ(balances_back_from(full.back(), newest_two), (Balances{full[3], full[2]}));
  // Starting the shown rows from the opening balance instead would be wrong for both.
  EXPECT_NE(balances_after(10000, {all[2], all[3]}), (Balances{full[2], full[3]}));
}

TEST(BookBalances, SortsByDateThenId) {
  Moves m = {{"2026-03-02", 5, 1}, {"2026-03-01", 9, 2}, {"2026-03-02", 3, 3}};
  sort_oldest_first(m);
  EXPECT_EQ(m[0].id, 9);
  EXPECT_EQ(m[1].id, 3);
  EXPECT_EQ(m[2].id, 5);
}

TEST(CashRules, CeilingAndInvoiceRemainder) {
  EXPECT_FALSE(over_cash_ceiling(kCashCeilingBani));
  EXPECT_TRUE(over_cash_ceiling(kCashCeilingBani + 1));

  struct Case {
    const char* name;
    Bani amount, total, paid;
    std::string expected;
  };
  const Case cases[] = {
      {"exactly the remainder", 10000, 25000, 15000, ""},
      {"part of it", 1, 25000, 15000, ""},
      {"one ban above", 10001, 25000, 15000, "Suma depășește restul de plată al facturii (100,00 lei)."},
      {"grouped thousands", 200000, 150050, 0, "Suma depășește restul de plată al facturii (1.500,50 lei)."},
      {"already paid", 100, 25000, 25000, "Factura este deja plătită integral."},
      {"overpaid before", 100, 25000, 26000, "Factura este deja plătită integral."},
  };
  for (const auto& c : cases) EXPECT_EQ(invoice_payment_problem(c.amount, c.total, c.paid), c.expected) << c.name;
}

}  // namespace
}  // namespace dv::domain::books
