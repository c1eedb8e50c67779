// The money engine, as a table of worked examples: every spread adds up to the ban, the bani left by
// rounding go by largest remainder with ties in apartment order, and a zero weight allocates nothing.
#include <gtest/gtest.h>

#include <numeric>

#include "domain/distribution.h"

namespace dv::domain {
namespace {

// Flattens a spread to its amounts, in the order of the shares given.
std::vector<Bani> amounts_of(const Spread& s) {
  std::vector<Bani> out;
  for (const auto& a : s.amounts) out.push_back(a.amount);
  return out;
}

// Numbers the shares 1, 2, 3… in list order, so id order is the apartment order that breaks ties.
std::vector<Share> weights(std::initializer_list<std::int64_t> ws) {
  std::vector<Share> out;
  std::int64_t id = 1;
  for (auto w : ws) out.push_back({id++, w});
  return out;
}

TEST(DistributionEngine, SpreadsByLargestRemainderWithTiesInApartmentOrder) {
  struct Case {
    const char* name;
    Bani total;
    std::vector<Share> shares;
    std::vector<Bani> expected;
  };
  // 10000 over three floors to 3333 each with one ban left, which goes to the first of the tied
  // remainders. 1001 by 2/3/1/4 gives 200,2/300,3/100,1/400,4. The floors sum to 1000, and the
  // last ban goes to the largest remainder, 0,4. Negative totals round like positive ones with the
  // sign kept, and negative weights weigh as zero.
  const Case cases[] = {
      {"equal, no remainder", 600, weights({1, 1, 1}), {200, 200, 200}},
      {"100,00 over three: the first unit takes the extra ban", 10000, weights({1, 1, 1}), {3334, 3333, 3333}},
      {"0,02 over three: ties go in order", 2, weights({1, 1, 1}), {1, 1, 0}},
      {"largest remainder beats order", 100, weights({1, 2}), {33, 67}},
      {"persons 2/3/1/4 over 10,01", 1001, weights({2, 3, 1, 4}), {200, 300, 100, 401}},
      {"zero weight gets nothing, the rest still add up", 1000, weights({0, 1, 1}), {0, 500, 500}},
      {"a single unit takes everything", 12345, weights({7}), {12345}},
      {"negative total rounds like a positive one", -10000, weights({1, 1, 1}), {-3334, -3333, -3333}},
      {"negative weights count as zero", 300, weights({-5, 1, 2}), {0, 100, 200}},
      {"nothing to spread", 0, weights({1, 2, 3}), {0, 0, 0}},
      // Surfaces 54,30 / 68,75 / 67,90 m² in hundredths over cold water of 3.412,57 lei.
      {"surfaces", 341257, weights({5430, 6875, 6790}), {97042, 122867, 121348}},
  };
  for (const auto& c : cases) {
    // In the surfaces case the weights sum to 19095. The floors 97042, 122866 and 121347 leave two
    // bani, which go to the remainders of about 0,82 and 0,74, while the first unit's 0,45 keeps
    // its floor.
    auto s = spread(c.total, c.shares);
    EXPECT_EQ(amounts_of(s), c.expected) << c.name;
    EXPECT_EQ(std::accumulate(s.amounts.begin(), s.amounts.end(), Bani{0},
                              [](Bani acc, const Allocation& a) { return acc + a.amount; }),
              c.total)
        << c.name;
    // With any positive weight the whole total is allocated.
    EXPECT_EQ(s.allocated, c.total) << c.name;
    EXPECT_EQ(s.unallocated, 0) << c.name;
    EXPECT_FALSE(s.no_weight) << c.name;
  }
}

// All-zero, empty and negative-only weights leave all 5000 unallocated. They still return one zero
// allocation per share.
TEST(DistributionEngine, ZeroTotalWeightAllocatesNothingAndSaysSo) {
  for (const auto& shares : {weights({0, 0, 0}), weights({}), weights({-1})}) {
    auto s = spread(5000, shares);
    EXPECT_TRUE(s.no_weight);
    EXPECT_EQ(s.allocated, 0);
    EXPECT_EQ(s.unallocated, 5000);
    for (const auto& a : s.amounts) EXPECT_EQ(a.amount, 0);
    EXPECT_EQ(s.amounts.size(), shares.size());
  }
}

TEST(DistributionEngine, AddsUpForManyUnitsAndLargeAmounts) {
  // 1.000 units with uneven weights and an amount near the top of the range: no overflow, exact sum,
  // and no unit is more than one ban away from its exact share.
  std::vector<Share> shares;
  Bani weight_sum = 0;
  for (int i = 0; i < 1000; ++i) {
    // Stepping by 7919 modulo 3000 makes the weights uneven, between 5000 and 7999.
    shares.push_back({i, 5000 + (i * 7919) % 3000});
    weight_sum += shares.back().weight;
  }
  // This is 99.999.999.999.999 bani. Times one weight below 8000 it stays under 8×10^17, which
  // fits in a signed 64-bit integer.
  const Bani total = 999'999'999'999'99;
  auto s = spread(total, shares);
  Bani sum = 0;
  for (size_t i = 0; i < shares.size(); ++i) {
    sum += s.amounts[i].amount;
    // The exact share is taken in long double, so the one-ban bound is measured against the true
    // quotient.
    const long double exact = static_cast<long double>(total) * shares[i].weight / weight_sum;
    EXPECT_LT(std::fabs(static_cast<long double>(s.amounts[i].amount) - exact), 1.0L) << i;
  }
  EXPECT_EQ(sum, total);
}

// spread_over_units gives each of the units slots an equal share by the same remainder rule,
// filling the slots with the apartments in order. 10000 over seven is 1428 with four bani left,
// which land on the first four slots, the apartments. So 4 × 1429 = 5716 are allocated and 4284
// stay unallocated.
TEST(DistributionEngine, EligibleUnitsLeaveTheEmptySlotsUnallocated) {
  struct Case {
    const char* name;
    Bani total;
    size_t apartments;
    std::int64_t units;
    std::vector<Bani> expected;
    Bani unallocated;
  };
  const Case cases[] = {
      {"as many units as apartments is an equal spread", 10000, 3, 3, {3334, 3333, 3333}, 0},
      {"six units over four apartments", 60000, 4, 6, {10000, 10000, 10000, 10000}, 20000},
      {"100,00 over seven units, four apartments", 10000, 4, 7, {1429, 1429, 1429, 1429}, 4284},
      {"leftover bani go to the apartments first", 10, 2, 3, {4, 3}, 3},
  };
  for (const auto& c : cases) {
    std::vector<std::int64_t> ids;
    for (size_t i = 0; i < c.apartments; ++i) ids.push_back(static_cast<std::int64_t>(i + 1));
    auto s = spread_over_units(c.total, ids, c.units);
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(amounts_of(*s), c.expected) << c.name;
    EXPECT_EQ(s->unallocated, c.unallocated) << c.name;
    EXPECT_EQ(s->allocated + s->unallocated, c.total) << c.name;
  }
  // Fewer units than apartments, or no apartments at all, give no spread.
  EXPECT_FALSE(spread_over_units(1000, {1, 2, 3}, 2)) << "fewer units than apartments is refused";
  EXPECT_FALSE(spread_over_units(1000, {}, 0));
}

// Percents are in hundredths of a percent, so 2000 is 20 %. Every part but the last is rounded to
// the ban and the last takes the rest. For example, 123456 × 33,33 % = 41147,88 gives 41148 twice,
// and 123456 − 82296 = 41160.
TEST(DistributionEngine, SplitsAndMonthsAddUpToTheTotal) {
  struct SplitCase {
    Bani total;
    std::vector<std::int64_t> percents;
    std::vector<Bani> expected;
  };
  const SplitCase splits[] = {
      {100000, {2000, 8000}, {20000, 80000}},
      {10000, {3333, 3333, 3334}, {3333, 3333, 3334}},
      {10001, {5000, 5000}, {5001, 5000}},       // round2(50,005) = 50,01; the last takes the rest
      {123456, {3333, 3333, 3334}, {41148, 41148, 41160}},
      {-10001, {5000, 5000}, {-5000, -5001}},    // halves towards +∞
  };
  for (const auto& c : splits) EXPECT_EQ(split_by_percent(c.total, c.percents), c.expected) << c.total;

  struct MonthCase {
    Bani total;
    std::int64_t months;
    std::vector<Bani> expected;
  };
  // Each month is rounded to the ban and the last takes the rest, not the largest remainder. 100
  // over six is 16,67, giving 17 for five months and 100 − 85 = 15 for the sixth.
  const MonthCase months[] = {
      {100000, 3, {33333, 33333, 33334}},
      {100000, 1, {100000}},
      {100, 6, {17, 17, 17, 17, 17, 15}},
      {1200000, 6, {200000, 200000, 200000, 200000, 200000, 200000}},
  };
  for (const auto& c : months) EXPECT_EQ(spread_over_months(c.total, c.months), c.expected) << c.total;
  // Zero months give no shares at all.
  EXPECT_TRUE(spread_over_months(100, 0).empty());
}

TEST(DistributionEngine, WeighsUnitsByTheColumnsMethod) {
  const std::vector<UnitFacts> units = {
      {1, 54.30, 2.4567, 2, std::nullopt},
      {2, 68.75, 3.1104, 3, std::nullopt},
      {3, 67.90, 3.0719, 0, std::nullopt},
  };
  struct Case {
    const char* method;
    std::vector<std::int64_t> expected;
    bool estimate;
  };
  // Weights are integers. The third field, the quota, counts in ten-thousandths (2,4567 → 24567),
  // and surfaces in hundredths (54,30 → 5430). Without readings per_consumption falls back to
  // persons, and per_meter_count and manual to one each, all marked as estimates. An unknown
  // method weighs equally without that mark.
  const Case cases[] = {
      {"per_apartment", {1, 1, 1}, false},   {"equal", {1, 1, 1}, false},
      {"per_person", {2, 3, 0}, false},      {"per_quota", {24567, 31104, 30719}, false},
      {"per_share", {24567, 31104, 30719}, false},
      {"per_shares", {5430, 6875, 6790}, false}, {"per_area", {5430, 6875, 6790}, false},
      {"per_consumption", {2, 3, 0}, true},  {"per_meter_count", {1, 1, 1}, true},
      {"manual", {1, 1, 1}, true},           {"unknown", {1, 1, 1}, false},
  };
  for (const auto& c : cases) {
    auto w = weights_for(c.method, units);
    std::vector<std::int64_t> got;
    for (const auto& s : w.shares) got.push_back(s.weight);
    EXPECT_EQ(got, c.expected) << c.method;
    EXPECT_EQ(w.is_estimate, c.estimate) << c.method;
  }
  auto read = units;
  read[0].consumption = 4.5;
  read[1].consumption = 0.0;
  read[2].consumption = 1.25;
  // Readings weigh in thousandths, and a reading of 0 is a real zero. Once any reading is present,
  // the result is no longer an estimate.
  auto w = weights_for("per_consumption", read);
  EXPECT_FALSE(w.is_estimate);
  EXPECT_EQ(w.shares[0].weight, 4500);
  EXPECT_EQ(w.shares[1].weight, 0);
  EXPECT_EQ(w.shares[2].weight, 1250);
}

TEST(DistributionEngine, CountsMetersAndParametersWhenTheAssociationKeepsThem) {
  // Meters are counted once any unit has some: a unit without any weighs nothing. A parameter weighs
  // by its ten-thousandths. Without either the method stays an equal-shares estimate.
  std::vector<UnitFacts> units = {{1, 50, 10, 2, std::nullopt}, {2, 60, 12, 3, std::nullopt}, {3, 70, 14, 1, std::nullopt}};
  units[0].meters = 2;
  units[1].meters = 1;
  units[0].parameter_e4 = 125000;
  units[2].parameter_e4 = 5000;
  // Unit 3 has no meters and weighs 0 by meters, and unit 2 has no parameter and weighs 0 by
  // parameter.
  const std::pair<const char*, std::vector<std::int64_t>> cases[] = {
      {"per_meter_count", {2, 1, 0}},
      {"per_parameter", {125000, 0, 5000}},
  };
  for (const auto& [method, expected] : cases) {
    auto w = weights_for(method, units);
    std::vector<std::int64_t> got;
    for (const auto& s : w.shares) got.push_back(s.weight);
    EXPECT_EQ(got, expected) << method;
    EXPECT_FALSE(w.is_estimate) << method;
  }
}

// A month is indexed as year × 12 plus the zero-based month. Outside the three-month span there is
// no share; inside it, 100000 splits 33333/33333/33334.
TEST(DistributionEngine, GivesEachMonthOfASpanItsShare) {
  const auto start = 2026 * 12 + 0;  // January 2026
  const struct {
    std::int64_t month_index;
    std::optional<Bani> share;
  } cases[] = {{start - 1, std::nullopt}, {start, 33333}, {start + 1, 33333}, {start + 2, 33334}, {start + 3, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(month_share(100000, 3, start, c.month_index), c.share) << c.month_index;
  EXPECT_EQ(month_share(-100, 1, start, start), -100);
}

TEST(DistributionEngine, ReadsAmountsOnTheirDecimalDigits) {
  struct Case {
    const char* text;
    std::optional<Bani> expected;
  };
  // Rounding works on the decimal digits, with halves towards +∞. 50,005 → 5001 but −50,005 →
  // −5000, and only past the half, as in −50,0051, does it go to −5001. 99,996 carries to 10000. A
  // comma, an exponent, a bare sign, empty text and a 17-digit integer are all refused.
  const Case cases[] = {
      {"1234.56", 123456}, {"0.1", 10},      {"50.005", 5001},   {"50.0049", 5000}, {"-50.005", -5000},
      {"-50.0051", -5001}, {"3", 300},       {"+7.5", 750},      {".5", 50},        {"99.996", 10000},
      {"", std::nullopt},  {"1,5", std::nullopt}, {"abc", std::nullopt}, {"1e3", std::nullopt},
      {"-", std::nullopt}, {"99999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bani_from_decimal(c.text), c.expected) << c.text;
  EXPECT_EQ(bani_from_double(50.005), 5001);  // the binary 50.00499999… is read as written
  // 21,5 × 1,21 is 26,015, which comes back as 2602 bani.
  EXPECT_EQ(bani_from_double(1.005), 101);
  EXPECT_EQ(bani_from_double(21.5 * 1.21), 2602);
  EXPECT_EQ(bani_from_double(std::nan("")), std::nullopt);
}

// Thousands are grouped with dots, decimals follow a comma, and a minus sign leads.
TEST(DistributionEngine, WritesAmountsForMessagesTheRomanianWay) {
  const std::pair<Bani, const char*> cases[] = {
      {0, "0,00"}, {5, "0,05"}, {-100, "-1,00"}, {123456, "1.234,56"}, {100000000, "1.000.000,00"}, {-12000, "-120,00"},
  };
  for (const auto& [bani, text] : cases) EXPECT_EQ(lei_text(bani), text) << bani;
}

}  // namespace
}  // namespace dv::domain

#include "domain/invoice_text.h"
#include "domain/pdf_text.h"

namespace dv::domain {
namespace {

// pdf_text_lines reads the text operators of the streams: each T* starts a new line, and a TJ
// array joins its strings and drops the spacing numbers. Octal escapes are taken as Latin-1 and
// written out as UTF-8, and hex strings are read as text. read_invoices then turns the labelled
// fields into invoices; here the two 'Furnizor:' lines yield two.
TEST(InvoiceReading, ReadsLabelledFieldsFromTheTextOfAPdf) {
  const std::string pdf =
      "%PDF-1.4\n1 0 obj\n<< /Length 200 >>\nstream\nBT /F1 11 Tf 56 780 Td (Furnizor: Apa Nova Bucure\\351ti SA) Tj T*"
      " [(Num) -20 (ar factura: ANB 1)] TJ T* <546f74616c206465207a706c6174613a2031302c3530> Tj T* (Total de plata: 10,50 lei) Tj"
      " T* (Furnizor: Enel) Tj T* (Factura nr.: EMN 2) Tj ET\nendstream\nendobj\n"
      "2 0 obj\n<< /Length 10 /Filter /DCTDecode >>\nstream\n\xff\xd8 BT (x) Tj\nendstream\n";
  const auto lines = pdf_text_lines(pdf);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Furnizor: Apa Nova Bucure\xc3\xa9ti SA");  // octal escapes read as Latin-1
  EXPECT_EQ(lines[1], "Numar factura: ANB 1");  // TJ pieces join
  EXPECT_EQ(lines[2], "Total de zplata: 10,50");  // a hex string
  const auto invoices = read_invoices(lines);
  ASSERT_EQ(invoices.size(), 2u);
  EXPECT_EQ(invoices[0].invoice_number, "ANB 1");
  // The amount keeps its unit as written on the 'Total de plata' line.
  EXPECT_EQ(invoices[0].amount_total, "10,50 lei");
  EXPECT_EQ(invoices[1].provider_name, "Enel");
  EXPECT_EQ(invoices[1].invoice_number, "EMN 2");
  // Input that is not a PDF, with hex strings holding non-hex characters, yields no invoices.
  EXPECT_TRUE(read_invoices(pdf_text_lines("not a pdf <zz> stream\nBT <zzq1> Tj ET\nendstream")).empty());
  // fold_ro lowercases and drops Romanian diacritics, the comma-below Ș and Ț as well as Ă and Î.
  EXPECT_EQ(fold_ro("Șoseaua ȚĂRII Î"), "soseaua tarii i");
}

}  // namespace
}  // namespace dv::domain
