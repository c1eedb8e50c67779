// Scoring statement lines and checking allocations without the service: worked examples of which unit
// or invoice a line goes to, with what state, and the allocation checks in their order.
#include <gtest/gtest.h>

#include "domain/reconciliation.h"

namespace dv::domain::reconciliation {
namespace {

// Four units of one block; units 2 and 3 share the number "7" and differ only in staircase. The
// last value is the unit's debt in bani, and unit 2 alone has an IBAN on record.
const std::vector<Unit> kUnits = {
    {1, "12", "A", "Bloc 1", {"Ion Popescu"}, {}, 25050},
    {2, "7", "A", "Bloc 1", {"Maria Ionescu"}, {"RO66BACX0000001234567890"}, 15000},
    {3, "7", "B", "Bloc 1", {"Vasile Georgescu"}, {}, 15000},
    {4, "3", "B", "Bloc 1", {"Elena Dumitru"}, {}, 40000},
};

// Each case runs match_incoming on one line against kUnits and checks the state, the best
// candidate's unit, and whether its amount equals that unit's debt.
TEST(Reconciliation, IncomingLinesGoToTheUnitTheyName) {
  struct Case {
    const char* name;
    // The line's facts are, in order: the incoming flag, the amount in bani, the details, the
    // payer's name and the payer's IBAN.
    LineFacts line;
    const char* state;
    std::int64_t unit;  // the best candidate's unit, 0 for none
    bool exact;
  };
  // Worked cases: 10000 against unit 1's debt of 25050 is not exact, so it goes to review. "ap 7"
  // fits units 2 and 3, both owing 15000, so the amount is exact, but the ambiguity means review
  // with unit 2 on top. An IBAN written with blanks still finds unit 2. "factura 12" names no
  // unit.
  const Case cases[] = {
      {"number named and the exact debt", {true, 25050, "Intretinere ap. 12", "", ""}, "matched", 1, true},
      {"number glued to its marker, payer's full name", {true, 25050, "plata AP12", "POPESCU ION", ""}, "matched", 1, true},
      {"part of the debt is for review", {true, 10000, "Intretinere ap 12", "", ""}, "review", 1, false},
      {"a number two staircases share, the staircase named", {true, 15000, "ap 7 sc B", "", ""}, "matched", 3, true},
      {"a number two staircases share, no staircase", {true, 15000, "ap 7", "", ""}, "review", 2, true},
      {"only the IBAN that paid before", {true, 15000, "transfer", "", "RO66 BACX 0000 0012 3456 7890"}, "review", 2, true},
      {"the details name one unit and the payer lives in another", {true, 25050, "ap 12", "Elena Dumitru", ""}, "review", 1, true},
      {"nothing names a unit", {true, 9999, "transfer", "SC ALTCEVA SRL", ""}, "unmatched", 0, false},
      {"a bare number is not a unit", {true, 25050, "factura 12", "", ""}, "unmatched", 0, false},
  };
  for (const auto& c : cases) {
    const auto out = match_incoming(c.line, kUnits);
    EXPECT_EQ(out.state, c.state) << c.name;
    if (c.unit == 0) {
      EXPECT_TRUE(out.candidates.empty()) << c.name;
      EXPECT_FALSE(out.reasons.empty()) << c.name;
      continue;
    }
    ASSERT_FALSE(out.candidates.empty()) << c.name;
    const auto& top = out.candidates.front();
    // The top candidate gets the whole line amount on one unit even when it is not that unit's
    // exact debt.
    EXPECT_EQ(top.allocations.at(0).target_id, c.unit) << c.name;
    EXPECT_EQ(top.allocations.at(0).amount, c.line.amount) << c.name;
    EXPECT_EQ(top.amount_exact, c.exact) << c.name;
    EXPECT_GE(top.score, 0) << c.name;
    EXPECT_LE(top.score, 100) << c.name;
    // Each candidate's points are summed, and clamping to 0..100 must reproduce its score, so the
    // reasons fully explain the number shown.
    int sum = 0;
    for (const auto& r : top.reasons) sum += r.points;
    EXPECT_EQ(std::clamp(sum, 0, 100), top.score) << c.name << ": the reasons add up to the score";
  }
}

TEST(Reconciliation, OutgoingLinesGoToTheInvoiceTheyPay) {
  // Two Apa Nova invoices with the same IBAN and fiscal code, and one Enel invoice with no IBAN.
  // The last value is the amount left to pay in bani.
  const std::vector<Invoice> invoices = {
      {10, "F-77", "Apa Nova", "RO11BANK0000000000000077", "RO123456", 100000},
      {11, "F-78", "Apa Nova", "RO11BANK0000000000000077", "RO123456", 50000},
      {12, "E-1", "Enel Energie", "", "987654", 3000},
  };
  struct Case {
    const char* name;
    LineFacts line;
    const char* state;
    std::vector<std::int64_t> invoices;
    std::vector<std::int64_t> amounts;
  };
  // 150000 equals 100000 plus 50000, so one payment covers both Apa Nova invoices, split in id
  // order. 100200 leaves 200 bani (2 lei) over invoice 10's remainder, so it is sent to review
  // with only 100000 allocated.
  const Case cases[] = {
      {"provider's IBAN and the exact remainder", {false, 100000, "plata", "APA NOVA", "RO11BANK0000000000000077"}, "matched", {10}, {100000}},
      {"invoice number and fiscal code in the details", {false, 3000, "Factura E-1 CIF 987654", "", ""}, "matched", {12}, {3000}},
      {"two invoices of one provider paid together", {false, 150000, "", "Apa Nova", "RO11BANK0000000000000077"}, "matched", {10, 11}, {100000, 50000}},
      {"a rest of up to 2 lei is a fee, for review", {false, 100200, "", "", "RO11BANK0000000000000077"}, "review", {10}, {100000}},
      {"nothing points to a provider", {false, 5000, "Salariu", "Ion", ""}, "unmatched", {}, {}},
  };
  for (const auto& c : cases) {
    const auto out = match_outgoing(c.line, invoices);
    EXPECT_EQ(out.state, c.state) << c.name;
    if (c.invoices.empty()) {
      EXPECT_TRUE(out.candidates.empty()) << c.name;
      continue;
    }
    ASSERT_FALSE(out.candidates.empty()) << c.name;
    const auto& allocs = out.candidates.front().allocations;
    // Allocations are compared position by position, so both their order and their count are part
    // of the expected result.
    ASSERT_EQ(allocs.size(), c.invoices.size()) << c.name;
    for (std::size_t i = 0; i < allocs.size(); ++i) {
      EXPECT_EQ(allocs[i].target_id, c.invoices[i]) << c.name;
      EXPECT_EQ(allocs[i].amount, c.amounts[i]) << c.name;
    }
  }
}

// check_allocations takes the line's direction, its amount and the rows a user typed, and returns
// either a problem message (empty when accepted) or a fee in bani.
TEST(Reconciliation, AllocationsAreCheckedInOrder) {
  const Ask a200{"apartment", 1, 20000, 0, "Ap. 1"};
  const Ask a9999{"apartment", 2, 9999, 0, "Ap. 2"};
  const Ask a100{"apartment", 2, 10000, 0, "Ap. 2"};
  // An invoice row carries its remainder (100000) in the fourth field, while apartment rows carry
  // 0 there.
  const Ask inv1000{"provider_invoice", 10, 100000, 100000, "Apa Nova · factura F-77"};
  struct Case {
    const char* name;
    bool incoming;
    Bani amount;
    std::vector<Ask> asks;
    const char* problem;
    Bani fee;
  };
  // Worked amounts: 20000 plus 9999 against 30000 is 1 ban short, reported as "0,01 lei". 30000 on
  // a 25000 line is 5000 over. 100200 on an invoice of 100000 leaves 200, accepted as the fee.
  // 100300 leaves 300, which is refused and gives no fee. Allocating 100000 from 90000 paid is
  // 100,00 lei too much.
  const Case cases[] = {
      {"no target", true, 30000, {}, "Alege cel puțin o țintă.", 0},
      {"a row without amount", true, 30000, {{"apartment", 1, 0, 0, "Ap. 1"}}, "Completează suma pe fiecare rând.", 0},
      {"the same unit twice", true, 30000, {a200, a200}, "Aceeași țintă apare de două ori.", 0},
      {"an invoice for an incoming line", true, 100000, {inv1000}, "O încasare se potrivește doar cu apartamente.", 0},
      {"200 + 99,99 of 300", true, 30000, {a200, a9999}, "Sumele trebuie să însumeze 300,00 lei (mai lipsesc 0,01 lei).", 0},
      {"200 + 100 of 300", true, 30000, {a200, a100}, "", 0},
      {"too much on a 250 line", true, 25000, {a200, a100}, "Sumele trebuie să însumeze 250,00 lei (mai sunt în plus 50,00 lei).", 0},
      {"1.002 for an invoice of 1.000: the fee", false, 100200, {inv1000}, "", 200},
      {"1.003 for an invoice of 1.000", false, 100300, {inv1000},
       "Din suma plătită rămân nealocați 3,00 lei; alocă-i pe alte facturi (sau ignoră linia ca plată fără factură).", 0},
      {"above the invoice's remainder", false, 100001, {{"provider_invoice", 10, 100001, 100000, "F-77"}},
       "Suma depășește restul de plată al facturii «F-77» (1.000,00 lei).", 0},
      {"more than paid", false, 90000, {inv1000}, "Ai alocat cu 100,00 lei mai mult decât s-a plătit.", 0},
      {"a unit for an outgoing line", false, 10000, {a100}, "O plată se potrivește doar cu facturi de furnizor.", 0},
  };
  for (const auto& c : cases) {
    const auto out = check_allocations(c.incoming, c.amount, c.asks);
    EXPECT_EQ(out.problem, c.problem) << c.name;
    // Only the 2-lei case has a nonzero fee; each refused case and each clean split expects 0.
    EXPECT_EQ(out.fee, c.fee) << c.name;
  }
}

}  // namespace
}  // namespace dv::domain::reconciliation
