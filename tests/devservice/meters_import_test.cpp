// Meters created in bulk: the rows read and judged on their own (apartment, utility by name or kind word,
// serial free and not repeated, index and dates), then the dry run that stores nothing and the creation
// of the accepted rows over the service.
#include "domain/meters_import.h"
#include "service_fixture.h"

namespace dv::test {
namespace {

namespace mi = domain::meters_import;

// read_date takes day-first dates with dots, slashes or dashes, and ISO dates, and answers ISO
// text. A day the month lacks, a lone year, a two-digit year or a word all give nullopt.
TEST(MetersImportRows, DatesAndUtilitiesReadAsTypedInSpreadsheets) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> dates = {
      {"01.03.2026", "2026-03-01"}, {"1/3/2026", "2026-03-01"}, {"2026-03-01", "2026-03-01"}, {"31-12-2025", "2025-12-31"},
      {"30.02.2026", std::nullopt}, {"2026", std::nullopt}, {"01.03.26", std::nullopt}, {"ieri", std::nullopt}};
  for (const auto& [text, iso] : dates) EXPECT_EQ(mi::read_date(text), iso) << text;

  // find_utility ignores case and diacritics, so "APA RECE" finds "Apă rece". It also takes one
  // word of a name ("rece") or a common word for the kind ("curent", "electricitate", "gaze
  // naturale"). An unmatched or empty cell finds nothing.
  const std::vector<mi::UtilityType> types = {{1, "Apă rece"}, {2, "Apă caldă"}, {3, "Căldură"}, {4, "Gaz"}, {5, "Energie electrică"}};
  const std::vector<std::pair<std::string, std::int64_t>> words = {
      {"apă rece", 1}, {"APA RECE", 1}, {"rece", 1}, {"apa calda", 2}, {"căldură", 3}, {"caldura", 3},
      {"gaze naturale", 4}, {"curent", 5}, {"electricitate", 5}, {"telefon", 0}, {"", 0}};
  for (const auto& [text, id] : words) {
    auto found = mi::find_utility(types, text);
    // No type here has id 0, so 0 marks "no match" in the table.
    EXPECT_EQ(found ? found->id : 0, id) << text;
  }
  // Two types of one kind: the cell must name one of them exactly.
  const std::vector<mi::UtilityType> two = {{1, "Apă rece bucătărie"}, {2, "Apă rece baie"}};
  // The loose match that picked the only cold-water type above now fits both names, so it resolves
  // to nothing rather than guessing. The full name still picks one.
  EXPECT_FALSE(mi::find_utility(two, "apa rece"));
  EXPECT_EQ(mi::find_utility(two, "apa rece baie")->id, 2);
}

TEST(MetersImportRows, EachRowIsAcceptedOrRefusedWithItsReasons) {
  // The context holds the association's apartments (id, number, building, staircase) and utility
  // types, which rows are resolved against.
  mi::Context context;
  context.apartments = {{10, "1", "Bloc A", "Scara 1"}, {11, "2", "Bloc A", "Scara 1"}, {12, "2", "Bloc B", "Scara 2"}};
  context.types = {{1, "Apă rece"}, {2, "Apă caldă"}};
  // serial_taken answers whether an active meter already has this serial for this type. Here it is
  // true only for AR-OLD on type 1.
  context.serial_taken = [](std::int64_t type, const std::string& serial) { return type == 1 && serial == "AR-OLD"; };
  // The row number is the spreadsheet line, quoted in repeat messages such as "apare și în rândul
  // 2".
  auto row = [](std::int64_t n, std::map<std::string, std::string> cells) { return mi::FileRow{n, std::move(cells)}; };
  const std::vector<mi::FileRow> rows = {
      row(2, {{"apartment", "1"}, {"utility", "apa rece"}, {"serial", "AR-1"}, {"initial_index", "12,5"}, {"install_date", "01.03.2026"}}),
      row(3, {{"apartment", "1"}, {"utility", "apa calda"}, {"serial", "AR-1"}}),  // same serial, other utility: fine, no index
      row(4, {{"apartment", "2"}, {"building", "A"}, {"utility", "apa rece"}, {"serial", "ar-1"}}),  // repeats row 2
      row(5, {{"apartment", "2"}, {"utility", "apa rece"}, {"serial", "AR-5"}}),   // two apartments "2"
      row(6, {{"apartment", "2"}, {"building", "B"}, {"utility", "rece"}, {"serial", "AR-6"}}),
      row(7, {{"apartment", "9"}, {"utility", "gaz"}, {"serial", ""}, {"initial_index", "-3"}}),
      row(8, {{"apartment", "1"}, {"utility", "apa rece"}, {"serial", "AR-OLD"}}),
      row(9, {{"apartment", "1"}, {"utility", "apa rece"}, {"serial", "AR-9"}, {"install_date", "30.02.2026"}}),
  };
  // check_rows returns one verdict per input row, in input order, so v[i] belongs to rows[i].
  const auto v = mi::check_rows(rows, context);
  ASSERT_EQ(v.size(), rows.size());
  ASSERT_TRUE(v[0].ok());
  EXPECT_EQ(v[0].resolved->apartment_id, 10);
  // "12,5" uses a decimal comma and is stored in thousandths: 12.5 × 1000 = 12500.
  EXPECT_EQ(v[0].resolved->initial_index_e3, 12500);
  EXPECT_EQ(v[0].resolved->install_date, "2026-03-01");
  ASSERT_TRUE(v[1].ok());
  // Row 3 reuses AR-1 on hot water, so it is not a repeat. Its missing index is only a warning and
  // the row stays accepted.
  EXPECT_EQ(v[1].warnings, std::vector<std::string>{"Fără index inițial: contorul pornește de la 0."});
  // "ar-1" matches row 2's "AR-1" ignoring case, on the same type. The message quotes the text as
  // typed and names the first row. A refused row carries no resolved meter.
  EXPECT_EQ(v[2].errors, std::vector<std::string>{"Seria „ar-1” apare și în rândul 2."});
  EXPECT_FALSE(v[2].resolved);
  // Without a building, apartment "2" matches ids 11 and 12. The row is refused instead of picking
  // one.
  EXPECT_EQ(v[3].errors, std::vector<std::string>{"Apartamentul „2” apare în mai multe blocuri sau scări; completează Bloc și Scara."});
  ASSERT_TRUE(v[4].ok());
  // Building "B" narrows the match to id 12, and "rece" resolves to cold water.
  EXPECT_EQ(v[4].resolved->apartment_id, 12);
  // Errors come in column order: apartment, utility, serial. The size check is at least 3, so the
  // "-3" index may add a fourth.
  ASSERT_GE(v[5].errors.size(), 3u);
  EXPECT_EQ(v[5].errors[0], "Apartamentul „9” nu există în asociație.");
  EXPECT_EQ(v[5].errors[1], "Utilitatea „gaz” nu e una a asociației.");
  EXPECT_EQ(v[5].errors[2], "Lipsește seria contorului.");
  // The taken-serial message names the resolved type by its stored name.
  EXPECT_EQ(v[6].errors, std::vector<std::string>{"Există deja un contor activ cu seria AR-OLD pentru Apă rece."});
  // The bad date is quoted as typed, with the expected form.
  EXPECT_EQ(v[7].errors, std::vector<std::string>{"Data montării „30.02.2026” nu e o dată (zz.ll.aaaa)."});
}

class MetersImportTest : public ServiceTest {};

// One endpoint does both jobs: dry_run returns verdicts only, and without it the accepted rows are
// created.
TEST_F(MetersImportTest, TheDryRunStoresNothingAndTheCreationMakesTheAcceptedRows) {
  const auto admin = sign_in("demo.admin");
  const json rows = json::array({
      {{"row", 2}, {"apartment", "1"}, {"utility", "gaz"}, {"serial", "GZ-IMP-1"}, {"initial_index", "3,5"}, {"install_date", "01.03.2026"}},
      {{"row", 3}, {"apartment", "2"}, {"utility", "Gaz"}, {"serial", "gz-imp-1"}},
      {{"row", 4}, {"apartment", "nu există"}, {"utility", "gaz"}, {"serial", "GZ-IMP-4"}},
  });
  // count reads the list's total over all statuses. per_page=1 keeps the body small.
  auto count = [&] {
    return api("GET", "/meters?status=all&per_page=1", nullptr, admin, "1").body["total"].get<std::int64_t>();
  };
  const auto before = count();

  // Each JSON row carries its own "row" number, which the repeat message cites.
  auto dry = api("POST", "/meters/import", {{"rows", rows}, {"dry_run", true}}, admin, "1");
  ASSERT_EQ(dry.status, 200) << dry.body.dump();
  const auto& verdicts = dry.body["data"]["rows"];
  ASSERT_EQ(verdicts.size(), 3u);
  EXPECT_EQ(verdicts[0]["status"], "ok");
  // The resolved index comes back as the JSON number 3.5, read from "3,5".
  EXPECT_EQ(verdicts[0]["resolved"]["initial_index"], 3.5);
  // "Gaz" and "gz-imp-1" repeat row 2 despite differing case.
  EXPECT_EQ(verdicts[1]["errors"][0], "Seria „gz-imp-1” apare și în rândul 2.");
  EXPECT_EQ(verdicts[2]["status"], "error");
  EXPECT_EQ(count(), before);

  // Refused rows do not fail the request: the answer is 200 and only the one accepted row is
  // created.
  auto made = api("POST", "/meters/import", {{"rows", rows}}, admin, "1");
  ASSERT_EQ(made.status, 200) << made.body.dump();
  EXPECT_EQ(made.body["data"]["created"], 1);
  EXPECT_EQ(count(), before + 1);
  // Sent again, every row is refused: the answer names why, row by row, and nothing more is made.
  auto again = api("POST", "/meters/import", {{"rows", json::array({rows[0]})}}, admin, "1");
  // With no row accepted, the answer is 422 with per-row verdicts. GZ-IMP-1 now exists, so the
  // serial check refuses it.
  EXPECT_EQ(again.status, 422);
  EXPECT_EQ(again.body["data"]["rows"][0]["errors"][0], "Există deja un contor activ cu seria GZ-IMP-1 pentru Gaz.");
  EXPECT_EQ(count(), before + 1);

  // Roles are checked even for a dry run. The committee account is refused with 403.
  EXPECT_EQ(api("POST", "/meters/import", {{"rows", rows}, {"dry_run", true}}, sign_in("demo.comitet"), "1").status, 403);
  json many = json::array();
  // The limit is 500 rows per request, so 501 copies are refused with that message.
  for (int i = 0; i < 501; ++i) many.push_back(rows[0]);
  EXPECT_EQ(api("POST", "/meters/import", {{"rows", many}, {"dry_run", true}}, admin, "1").body["message"],
            "Trimite cel mult 500 de rânduri într-o cerere.");
}

}  // namespace
}  // namespace dv::test
