// The month's readings grid over a real socket: the summary counted from the same rows the grid
// pages out, the last index taken from before the month, the batch save (consumption recomputed by
// the service, a meter already read skipped, refusals per row), the next apartment without a
// reading, and corrections and deletions that move the next month's consumption with them.
#include <set>

#include "service_fixture.h"

namespace dv::test {
namespace {

class MetersGridTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
  }

  Answer get(const std::string& path) { return api("GET", path, nullptr, admin, "1"); }

  // Every row of the month, following the cursor with small pages.
  std::vector<json> all_rows(const std::string& period, std::int64_t limit) {
    std::vector<json> rows;
    std::string cursor;
    for (int guard = 0; guard < 200; ++guard) {
      auto page = get("/meters/grid?" + period + "&limit=" + std::to_string(limit) + (cursor.empty() ? "" : "&after=" + cursor));
      EXPECT_EQ(page.status, 200) << page.body.dump();
      for (const auto& r : page.body["data"]) rows.push_back(r);
      if (page.body["meta"]["next_cursor"].is_null()) break;
      cursor = page.body["meta"]["next_cursor"].get<std::string>();
    }
    return rows;
  }

  json meter_of(const std::vector<json>& rows, size_t row) { return rows.at(row)["meters"][0]; }

  std::string admin;
};

TEST_F(MetersGridTest, SummaryRowsAndGroupsTellTheSameMonthPageByPage) {
  const std::string feb = "year=2026&month=2", march = "year=2026&month=3";
  // February is read on every meter: the old index is the month before's, never February's own.
  auto rows = all_rows(feb, 7);
  ASSERT_FALSE(rows.empty());
  auto first = rows[1]["meters"][0];
  ASSERT_TRUE(first.contains("reading_id"));
  auto history = get("/meters/" + std::to_string(first["id"].get<std::int64_t>()) + "/readings?per_page=2").body["data"];
  ASSERT_EQ(history[0]["month"], 2);
  EXPECT_EQ(first["index"], history[0]["index_value"]);
  EXPECT_EQ(first["old_index"], history[1]["index_value"]);
  EXPECT_NEAR(first["index"].get<double>() - first["old_index"].get<double>(), first["consumption"].get<double>(), 1e-9);

  // March is under way. The pages cover each apartment once and agree with the summary.
  rows = all_rows(march, 7);
  auto summary = get("/meters/grid/summary?" + march).body["data"];
  std::set<std::int64_t> ids;
  std::int64_t meters = 0, unread = 0, complete = 0, anomalies = 0, on_convention = 0, covered = 0, with_convention = 0;
  for (const auto& r : rows) {
    ids.insert(r["id"].get<std::int64_t>());
    bool all_read = true, all_covered = true, any_convention = false;
    for (const auto& m : r["meters"]) {
      ++meters;
      // A meter without its reading is either billed on a convention or missing.
      if (m.contains("reading_id")) EXPECT_FALSE(m.contains("convention"));
      else if (m.contains("convention")) ++on_convention, all_read = false, any_convention = true;
      else ++unread, all_read = false, all_covered = false;
      if (m["anomaly"] == true) ++anomalies;
    }
    if (all_read) ++complete;
    if (all_covered) ++covered;
    if (any_convention) ++with_convention;
  }
  EXPECT_EQ(ids.size(), rows.size());
  EXPECT_EQ(summary["apartments"], rows.size());
  EXPECT_EQ(summary["meters"], meters);
  EXPECT_EQ(summary["meters_missing"], unread);
  EXPECT_EQ(summary["apartments_complete"], complete);
  EXPECT_EQ(summary["apartments_covered"], covered);
  EXPECT_EQ(summary["meters_convention"], on_convention);
  EXPECT_EQ(summary["anomalies"], anomalies);
  // Unit 5's cold water is billed on its fixed convention of 4,5 mc.
  EXPECT_EQ(on_convention, 1);
  for (const auto& r : rows)
    for (const auto& m : r["meters"])
      if (m.contains("convention")) {
        EXPECT_EQ(r["number"], "5");
        EXPECT_EQ(m["convention"], 4.5);
      }
  // The demo month is partly read, with one jump flagged.
  EXPECT_GT(complete, 0);
  EXPECT_LT(complete, static_cast<std::int64_t>(rows.size()));
  EXPECT_EQ(anomalies, 1);
  auto meta = get("/meters/grid?" + march + "&limit=7").body["meta"];
  EXPECT_EQ(meta["total"], rows.size());
  std::int64_t grouped = 0, missing = 0;
  for (const auto& g : meta["groups"]) grouped += g["count"].get<std::int64_t>(), missing += g["missing"].get<std::int64_t>();
  EXPECT_EQ(grouped, static_cast<std::int64_t>(rows.size()));
  EXPECT_EQ(missing, static_cast<std::int64_t>(rows.size()) - covered);
  EXPECT_EQ(get("/meters/grid?" + march + "&status=read").body["meta"]["total"], complete);
  EXPECT_EQ(get("/meters/grid?" + march + "&status=missing").body["meta"]["total"], missing);
  EXPECT_EQ(get("/meters/grid?" + march + "&status=convention").body["meta"]["total"], with_convention);
  // Every utility with meters is a column group with its slot count.
  ASSERT_FALSE(summary["utilities"].empty());
  for (const auto& u : summary["utilities"]) EXPECT_GE(u["slots"].get<std::int64_t>(), 1);
  // A cursor that is not one of ours is refused.
  EXPECT_EQ(get("/meters/grid?" + march + "&after=x1").status, 422);
}

TEST_F(MetersGridTest, TheBatchSaveComputesConsumptionItselfSkipsWhatIsReadAndRefusesPerRow) {
  const std::string march = "year=2026&month=3";
  auto rows = all_rows(march, 100);
  const auto before = get("/meters/grid/summary?" + march).body["data"];
  auto a = meter_of(rows, 0), b = meter_of(rows, 1), c = meter_of(rows, 2);
  const double a_old = a["old_index"].get<double>(), b_old = b["old_index"].get<double>();
  const json body = {
      {"year", 2026},
      {"month", 3},
      {"rows",
       {// The client's old index and consumption are wrong on purpose: the service ignores them.
        {{"meter_id", a["id"]}, {"new_index", a_old + 2.5}, {"old_index", 0}, {"consumption", 999}},
        {{"meter_id", a["id"]}, {"new_index", a_old + 3}},
        {{"meter_id", std::to_string(b["id"].get<std::int64_t>())}, {"input_consumption", 1.25}, {"old_index", b_old}},
        {{"meter_id", c["id"]}, {"new_index", c["old_index"].get<double>() - 1}},
        {{"meter_id", 999999}, {"new_index", 5}},
        {{"meter_id", c["id"]}, {"new_index", "abc"}}}}};
  auto saved = api("POST", "/meters/readings/import-confirm", body, admin, "1");
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  EXPECT_EQ(saved.body["data"]["imported"], 2);
  EXPECT_EQ(saved.body["data"]["skipped"], 1);
  EXPECT_EQ(saved.body["data"]["skipped_rows"], json::array({2}));
  std::vector<std::int64_t> refused;
  for (const auto& e : saved.body["data"]["errors"]) refused.push_back(e["row"].get<std::int64_t>());
  EXPECT_EQ(refused, (std::vector<std::int64_t>{4, 5, 6}));

  rows = all_rows(march, 100);
  a = meter_of(rows, 0);
  b = meter_of(rows, 1);
  EXPECT_NEAR(a["consumption"].get<double>(), 2.5, 1e-9);
  EXPECT_NEAR(b["index"].get<double>(), b_old + 1.25, 1e-9);
  EXPECT_FALSE(meter_of(rows, 2).contains("reading_id"));
  // A retyped value is compared against the month before, not against itself.
  EXPECT_DOUBLE_EQ(a["old_index"].get<double>(), a_old);
  auto summary = get("/meters/grid/summary?" + march).body["data"];
  EXPECT_EQ(summary["meters_missing"], before["meters_missing"].get<std::int64_t>() - 2);

  // Who may only look at the grid may not save into it.
  EXPECT_EQ(get("/meters/grid/summary?" + march).status, 200);
  auto committee = sign_in("demo.comitet");
  EXPECT_EQ(api("GET", "/meters/grid?" + march, nullptr, committee, "1").status, 200);
  EXPECT_EQ(api("POST", "/meters/readings/import-confirm", body, committee, "1").status, 403);
  EXPECT_EQ(api("GET", "/meters/grid?" + march, nullptr, sign_in("demo.locatar"), "1").status, 403);
}

TEST_F(MetersGridTest, TheJumpFindsTheNextApartmentMissingAReading) {
  const std::string march = "year=2026&month=3";
  auto rows = all_rows(march, 100);
  EXPECT_EQ(get("/meters/grid/first-missing?" + march).body["data"]["offset"], 0);
  json batch = json::array();
  for (const auto& m : rows[0]["meters"]) batch.push_back({{"meter_id", m["id"]}, {"input_consumption", 1}});
  ASSERT_EQ(api("POST", "/meters/readings/import-confirm", {{"year", 2026}, {"month", 3}, {"rows", batch}}, admin, "1")
                .body["data"]["imported"],
            batch.size());
  EXPECT_EQ(get("/meters/grid/first-missing?" + march).body["data"]["offset"], 1);
  EXPECT_EQ(get("/meters/grid/first-missing?" + march + "&after_offset=2").body["data"]["offset"], 3);
  // Past the last apartment missing a reading there is none.
  size_t last_missing = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    for (const auto& m : rows[i]["meters"])
      if (!m.contains("reading_id")) last_missing = i;
  EXPECT_EQ(get("/meters/grid/first-missing?" + march + "&after_offset=" + std::to_string(last_missing - 1)).body["data"]["offset"], last_missing);
  EXPECT_TRUE(get("/meters/grid/first-missing?" + march + "&after_offset=" + std::to_string(last_missing)).body["data"].is_null());
  // The status filter narrows the rows, never the jump.
  EXPECT_EQ(get("/meters/grid/first-missing?" + march + "&status=read").body["data"]["offset"], 1);
}

TEST_F(MetersGridTest, CorrectionsAndDeletionsNeedAReasonAndMoveTheNextMonth) {
  auto rows = all_rows("year=2026&month=2", 100);
  auto m = meter_of(rows, 1);
  const auto id = std::to_string(m["id"].get<std::int64_t>());
  const auto feb_path = "/readings/" + std::to_string(m["reading_id"].get<std::int64_t>());
  const double jan = m["old_index"].get<double>(), feb = m["index"].get<double>();
  ASSERT_EQ(api("POST", "/meters/" + id + "/readings", {{"year", 2026}, {"month", 3}, {"index_value", feb + 4}}, admin, "1").status, 201);
  auto march = [&] { return get("/meters/" + id + "/readings?year=2026&month=3").body["data"][0]; };

  struct Refusal {
    json body;
    std::string field, message;
  };
  const std::vector<Refusal> refusals = {
      {{{"index_value", feb - 0.5}}, "reason", "Motivul corecției este obligatoriu (cel puțin 3 caractere)."},
      {{{"index_value", "abc"}, {"reason", "greșeală de tastare"}}, "index_value", "Scrie un index valid (număr, cel puțin 0)."},
      {{{"index_value", 1}, {"reason", "contor nou"}, {"reset", true}, {"reset_reason", "x"}}, "reset_reason",
       "La „Contor resetat” scrie motivul (cel puțin 3 caractere)."},
      {{{"index_value", 1}, {"reason", "contor nou"}, {"reset", true}, {"reset_reason", "Contor înlocuit"},
        {"reset_initial_index", "abc"}}, "reset_initial_index", "Scrie un index valid (număr, cel puțin 0)."},
  };
  for (const auto& r : refusals) {
    auto answer = api("PUT", feb_path, r.body, admin, "1");
    EXPECT_EQ(answer.status, 422) << r.body.dump();
    EXPECT_EQ(answer.body["errors"][r.field][0], r.message) << answer.body.dump();
  }
  // A lower index without a reset is refused as a decrease.
  EXPECT_EQ(api("PUT", feb_path, {{"index_value", jan - 1}, {"reason", "greșeală"}}, admin, "1").status, 422);

  auto fixed = api("PUT", feb_path, {{"index_value", feb - 0.5}, {"reason", "greșeală de tastare"}}, admin, "1");
  ASSERT_EQ(fixed.status, 200) << fixed.body.dump();
  EXPECT_NEAR(march()["consumption"].get<double>(), 4.5, 1e-9);

  // A reset counts February from its own start; March still follows February's index.
  auto reset = api("PUT", feb_path, {{"index_value", 3}, {"reason", "contor schimbat"}, {"reset", true},
                                     {"reset_reason", "Contor înlocuit"}, {"reset_initial_index", "1,5"}}, admin, "1");
  ASSERT_EQ(reset.status, 200) << reset.body.dump();
  EXPECT_NEAR(reset.body["data"]["consumption"].get<double>(), 1.5, 1e-9);
  EXPECT_NEAR(march()["consumption"].get<double>(), feb + 4 - 3, 1e-9);

  EXPECT_EQ(api("DELETE", feb_path, {{"reason", "x"}}, admin, "1").status, 422);
  ASSERT_EQ(api("DELETE", feb_path, {{"reason", "citire dublată"}}, admin, "1").status, 200);
  EXPECT_NEAR(march()["consumption"].get<double>(), feb + 4 - jan, 1e-9);
  EXPECT_EQ(get("/meters/" + id + "/readings?year=2026&month=2").body["total"], 0);
  EXPECT_EQ(api("DELETE", feb_path, {{"reason", "citire dublată"}}, admin, "1").status, 404);
  EXPECT_EQ(api("PUT", feb_path, {{"index_value", 1}, {"reason", "greșeală"}}, sign_in("demo.comitet"), "1").status, 403);
}

}  // namespace
}  // namespace dv::test
