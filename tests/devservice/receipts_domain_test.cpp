// Receipts without the service: a typed total spread over the kinds of debt, the receipts a
// collection produces, the next free numbers and the amount in Romanian words.
#include <gtest/gtest.h>

#include "domain/receipts.h"

namespace dv::domain::receipts {
namespace {

using List = std::vector<Amount>;

// Amounts are in bani, so 1000 is 10 lei. In the first case a total of 12000 fills intretinere
// first (10000), then restante with the 2000 left, and penalitati gets nothing. In the second,
// 20000 pays all 16000 owed and the 4000 surplus is added to intretinere, giving 14000. The
// expected lists follow the order of filling, not the order of `owed`. Zero and negative totals
// give an empty list.
TEST(ReceiptAllocation, FillsTheKindsInOrderAndPutsTheSurplusOnMaintenance) {
  const List owed = {{"penalitati", 1000}, {"restante", 5000}, {"intretinere", 10000}};
  struct Case {
    const char* name;
    List owed;
    Bani total;
    List expected;
  };
  const Case cases[] = {
      {"short of the debt", owed, 12000, {{"intretinere", 10000}, {"restante", 2000}}},
      {"above the debt", owed, 20000, {{"intretinere", 14000}, {"restante", 5000}, {"penalitati", 1000}}},
      {"exactly the debt", owed, 16000, {{"intretinere", 10000}, {"restante", 5000}, {"penalitati", 1000}}},
      {"no debt known", {}, 4550, {{"intretinere", 4550}}},
      {"surplus without maintenance owed goes first", {{"fond_rulment", 300}}, 500,
       {{"intretinere", 200}, {"fond_rulment", 300}}},
      {"other owed categories after the base ones", {{"fond_custom_1", 700}, {"fond_reparatii", 100}}, 750,
       {{"fond_reparatii", 100}, {"fond_custom_1", 650}}},
      {"zero total", owed, 0, {}},
      {"negative total", owed, -5, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(allocate(c.owed, c.total), c.expected) << c.name;
}

// The two intretinere items merge into 101 on the untyped main receipt, which also takes alte.
// Each fond_ item gets its own receipt, in input order. With only a fund item there is no main
// receipt at all.
TEST(ReceiptPlan, MainReceiptForTheNonFundItemsThenOnePerFund) {
  auto p = plan({{"intretinere", 100}, {"fond_rulment", 50}, {"alte", 7}, {"fond_custom_1", 20}, {"intretinere", 1}});
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].type, "");
  EXPECT_EQ(p[0].items, (List{{"intretinere", 101}, {"alte", 7}}));
  EXPECT_EQ(p[0].total(), 108);
  EXPECT_EQ(p[1].type, "fond_rulment");
  EXPECT_EQ(p[2].type, "fond_custom_1");

  auto funds_only = plan({{"fond_reparatii", 30}});
  ASSERT_EQ(funds_only.size(), 1u);
  EXPECT_EQ(funds_only[0].type, "fond_reparatii");
  // Only intretinere and fond_rulment count here: 100 + 50 = 150, while alte and fond_custom_1 are
  // left out.
  EXPECT_EQ(bill_part({{"intretinere", 100}, {"fond_rulment", 50}, {"alte", 7}, {"fond_custom_1", 20}}), 150);
}

// A fond_ category is known only when its suffix is one of the association's funds, so
// fond_custom_2 and a bare fond_ are refused. Matching is case-sensitive, as Intretinere shows.
TEST(ReceiptCategories, KnownOnlyForBaseKindsOtherAndTheAssociationsFunds) {
  const std::vector<std::string> funds = {"rulment", "reparatii", "custom_1"};
  for (const auto* c : {"intretinere", "restante", "penalitati", "fond_rulment", "fond_reparatii", "alte", "fond_custom_1"})
    EXPECT_TRUE(is_known(c, funds)) << c;
  for (const auto* c : {"", "fond_", "fond_custom_2", "chirie", "Intretinere"}) EXPECT_FALSE(is_known(c, funds)) << c;
}

TEST(ReceiptNumbers, NextFreeNumbersSkipTheUsedOnes) {
  EXPECT_EQ(next_numbers(10, {}, 3), (std::vector<std::int64_t>{10, 11, 12}));
  // Starting at 10, the used 10 is skipped, then 11 is free, then 12 and 13 are skipped, giving
  // 11, 14, 15.
  EXPECT_EQ(next_numbers(10, {10, 12, 13}, 3), (std::vector<std::int64_t>{11, 14, 15}));
  // Starting at 0 with 1 used yields 2, so neither 0 nor 1 is handed out.
  EXPECT_EQ(next_numbers(0, {1}, 1), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(numeric_value("0042"), 42);
  // Any non-digit makes the whole value -1, and so does an empty string.
  EXPECT_EQ(numeric_value("CHT-42"), -1);
  EXPECT_EQ(numeric_value(""), -1);
}

// The inputs are in bani. "de" comes before the unit from twenty upward (2000, 2100) but not up to
// nineteen (1900) or for 101 lei. Feminine forms are used before sute and mii (două sute, douăzeci
// și una de mii).
TEST(ReceiptWords, AmountsWrittenInRomanian) {
  const std::pair<Bani, const char*> cases[] = {
      {0, "zero lei"},
      {100, "un leu"},
      {200, "doi lei"},
      {1, "un ban"},
      {5, "cinci bani"},
      {1900, "nouăsprezece lei"},
      {2000, "douăzeci de lei"},
      {2100, "douăzeci și unu de lei"},
      {10100, "o sută unu lei"},
      {12050, "o sută douăzeci de lei și cincizeci de bani"},
      {20000, "două sute de lei"},
      {100000, "o mie de lei"},
      {123456, "o mie două sute treizeci și patru de lei și cincizeci și șase de bani"},
      {200000, "două mii de lei"},
      {1200000, "douăsprezece mii de lei"},
      {2100000, "douăzeci și una de mii de lei"},
      {10000000, "o sută de mii de lei"},
      {100000000, "un milion de lei"},
      {250000000, "două milioane cinci sute de mii de lei"},
      {1507, "cincisprezece lei și șapte bani"},
  };
  for (const auto& [bani, words] : cases) EXPECT_EQ(amount_in_words(bani), words) << bani;
}

}  // namespace
}  // namespace dv::domain::receipts
