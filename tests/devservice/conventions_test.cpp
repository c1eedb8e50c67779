// Consumption conventions: each rule's quantity, status and overlap worked by hand, then the service's
// preview, creation with a conflict refused or skipped, the month's states, the distribution billing
// an unread apartment on its convention, editing, ending and deleting, and who may do it.
#include <cmath>

#include "domain/conventions.h"
#include "service_fixture.h"

namespace dv::test {
namespace {

namespace cv = domain::conventions;

// quantity_e3 returns thousandths of a unit, or nullopt when the rule cannot be computed: a fixed
// rule without a value, or an unknown rule type. Persons in the basis are also in thousandths, so
// 20000 is two persons and 3000 × 2 gives 6000.
TEST(ConventionsDomain, QuantitiesStatusesAndMonths) {
  struct Case {
    const char* what;
    cv::Rule rule;
    cv::Basis basis;
    std::optional<std::int64_t> expected;
  };
  // The average cases show that history is read newest first. The first three of {6000, 0, 4000}
  // average 10000 / 3 = 3333, with the zero month counted. {5000, 6001} averages 5500.5, which
  // rounds up to 5501. An empty history gives 0, not nullopt.
  const Case cases[] = {
      {"fixed", {"fixed", 4500, {}, {}}, {}, 4500},
      {"fixed without a value", {"fixed", {}, {}, {}}, {}, std::nullopt},
      {"3 mc for 2 persons", {"per_person", {}, 3000, {}}, {20000, {}}, 6000},
      // 2,5 persons declared for part of the month: 1,333 × 2,5 = 3,3325 → 3,333 (halves up).
      {"per person rounds halves up", {"per_person", {}, 1333, {}}, {25000, {}}, 3333},
      {"no persons", {"per_person", {}, 3000, {}}, {0, {}}, 0},
      // The three newest of five months with a reading, a month read as 0 counting.
      {"average of the newest months", {"average", {}, {}, 3}, {0, {6000, 0, 4000, 9000, 9000}}, 3333},
      {"average over fewer months than asked", {"average", {}, {}, 6}, {0, {5000, 6001}}, 5501},
      {"average without history", {"average", {}, {}, 6}, {0, {}}, 0},
      {"unknown rule", {"copy", 1, 1, 1}, {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cv::quantity_e3(c.rule, c.basis), c.expected) << c.what;

  // status compares the start and optional end against today. A start after today is scheduled, an
  // end before today is ended, and an end later in the current month is still active.
  EXPECT_EQ(cv::status("2026-01-01", std::nullopt, "2026-03-16"), "active");
  EXPECT_EQ(cv::status("2026-04-01", std::nullopt, "2026-03-16"), "scheduled");
  EXPECT_EQ(cv::status("2025-01-01", "2026-02-28", "2026-03-16"), "ended");
  EXPECT_EQ(cv::status("2025-01-01", "2026-03-31", "2026-03-16"), "active");

  // A missing end counts as open-ended on either range. Ranges where one ends the day before the
  // other begins do not overlap.
  EXPECT_TRUE(cv::overlaps("2026-01-01", std::nullopt, "2030-01-01", "2030-01-31"));
  EXPECT_TRUE(cv::overlaps("2026-01-01", "2026-03-31", "2026-03-01", std::nullopt));
  EXPECT_FALSE(cv::overlaps("2026-01-01", "2026-02-28", "2026-03-01", std::nullopt));

  // month_index turns a year-month string into a month number, and is empty for month 13 or a
  // two-digit year. last_day gives that month's final day, including a leap-year February.
  EXPECT_EQ(cv::last_day(*cv::month_index("2026-12")), "2026-12-31");
  EXPECT_EQ(cv::last_day(*cv::month_index("2028-02")), "2028-02-29");
  EXPECT_EQ(cv::last_day(*cv::month_index("2026-02")), "2026-02-28");
  EXPECT_FALSE(cv::month_index("2026-13"));
  EXPECT_FALSE(cv::month_index("26-01"));
}

// The fixture signs in as the administrator, maps apartment numbers to ids, and takes the
// cold-water utility id from the seeded convention on unit 5; ASSERT_GT stops the test if none was
// found.
class ConventionsTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
    const auto apartments = api("GET", "/apartments?per_page=500", nullptr, admin, "1").body["data"];
    for (const auto& a : apartments)
      units[a["number"].get<std::string>()] = a["id"].get<std::int64_t>();
    const auto list = api("GET", "/consumption-conventions", nullptr, admin, "1");
    EXPECT_EQ(list.status, 200) << list.body.dump();
    for (const auto& c : list.body["data"])
      if (c["apartment"]["number"] == "5") cold = c["utility_type_id"].get<std::int64_t>();
    ASSERT_GT(cold, 0);
  }

  // ask builds a request body. It converts apartment numbers to ids, where units.at throws on an
  // unknown number, fixes the utility to cold water, and supplies a default first month when the
  // caller gave none.
  json ask(const std::vector<std::string>& numbers, json rule) {
    json ids = json::array();
    for (const auto& n : numbers) ids.push_back(units.at(n));
    rule["utility_type_id"] = cold;
    rule["apartment_ids"] = ids;
    if (!rule.contains("from_month")) rule["from_month"] = "2026-02";
    return rule;
  }

  // When no row matches, row_of records a non-fatal failure and returns an empty object, so later
  // field reads fail as mismatches instead of crashing.
  json row_of(const json& preview, const std::string& number) {
    for (const auto& r : preview["rows"])
      if (r["apartment"]["number"] == number) return r;
    ADD_FAILURE() << "no row for " << number;
    return json::object();
  }

  // admin is the administrator's token, units maps apartment number to id, and cold stays 0 until
  // SetUp finds the utility.
  std::string admin;
  std::map<std::string, std::int64_t> units;
  std::int64_t cold = 0;
};

TEST_F(ConventionsTest, PreviewIsWhatGetsCreatedAndConflictsAreRefusedOrSkipped) {
  // Unit 5 already has a fixed convention without an end; unit 7 is read in February.
  auto p = api("POST", "/consumption-conventions/preview", ask({"5", "7", "9"}, {{"rule_type", "fixed"}, {"monthly_value", 3.5}}),
               admin, "1");
  ASSERT_EQ(p.status, 200) << p.body.dump();
  // count includes the conflicting row, while total_quantity sums only the two rows without a
  // conflict: 2 × 3.5 = 7.
  EXPECT_EQ(p.body["data"]["count"], 3);
  EXPECT_EQ(p.body["data"]["conflicts"], 1);
  EXPECT_FALSE(row_of(p.body["data"], "5")["conflict"].is_null());
  EXPECT_TRUE(row_of(p.body["data"], "9")["conflict"].is_null());
  EXPECT_DOUBLE_EQ(p.body["data"]["total_quantity"].get<double>(), 7.0);  // the two without a conflict

  auto body = ask({"5", "7", "9"}, {{"rule_type", "fixed"}, {"monthly_value", 3.5}});
  body["reason"] = "Contor defect";
  // Without skip_conflicts, one conflict refuses the whole bulk request with 422 and writes
  // nothing, so the list still holds only the seeded convention.
  auto refused = api("POST", "/consumption-conventions/bulk", body, admin, "1");
  ASSERT_EQ(refused.status, 422);
  ASSERT_EQ(refused.body["conflicts"].size(), 1u);
  EXPECT_EQ(refused.body["conflicts"][0]["apartment"].get<std::string>().rfind("Ap. 5", 0), 0u);
  EXPECT_EQ(api("GET", "/consumption-conventions", nullptr, admin, "1").body["data"].size(), 1u);  // nothing written

  // With skip_conflicts the other apartments are created and the conflicting one is reported back
  // under skipped.
  body["skip_conflicts"] = true;
  body["approved_by"] = "AGA 12.03.2026";
  body["approved_at"] = "2026-03-12";
  auto created = api("POST", "/consumption-conventions/bulk", body, admin, "1");
  ASSERT_EQ(created.status, 201) << created.body.dump();
  EXPECT_EQ(created.body["data"]["created"], 2);
  EXPECT_EQ(created.body["data"]["skipped"].size(), 1u);

  // Creating the same again conflicts everywhere.
  EXPECT_EQ(api("POST", "/consumption-conventions/preview", ask({"7", "9"}, {{"rule_type", "fixed"}, {"monthly_value", 1}}),
                admin, "1").body["data"]["conflicts"], 2);

  // Per person: the value times the persons declared; an average of the months read before.
  auto per_person = api("POST", "/consumption-conventions/preview",
                        ask({"11"}, {{"rule_type", "per_person"}, {"per_person_value", "2,5"}}), admin, "1");
  // per_person_value accepts a decimal comma. The quantity must equal the value times the declared
  // persons within the 0.0005 error that rounding to thousandths allows.
  ASSERT_EQ(per_person.status, 200) << per_person.body.dump();
  const auto r11 = row_of(per_person.body["data"], "11");
  EXPECT_NEAR(r11["quantity"].get<double>(), 2.5 * r11["persons"].get<double>(), 0.0006);
  auto average = api("POST", "/consumption-conventions/preview",
                     ask({"12"}, {{"rule_type", "average"}, {"average_months", 3}, {"from_month", "2026-04"}}), admin, "1");
  ASSERT_EQ(average.status, 200) << average.body.dump();
  // The average over the three months before the start month is expected to be positive, which
  // relies on unit 12 having readings in those months.
  EXPECT_GT(row_of(average.body["data"], "12")["quantity"].get<double>(), 0.0);

  // Refusals under their fields.
  struct Bad {
    json body;
    const char* field;
  };
  // Each invalid body must get 422 with its error under the named field: a negative or non-numeric
  // value, 25 months for an average, an end month before the start month, an unknown rule, or an
  // empty apartment list.
  const Bad bad[] = {
      {ask({"9"}, {{"rule_type", "fixed"}, {"monthly_value", -1}}), "monthly_value"},
      {ask({"9"}, {{"rule_type", "fixed"}, {"monthly_value", "patru"}}), "monthly_value"},
      {ask({"9"}, {{"rule_type", "average"}, {"average_months", 25}}), "average_months"},
      {ask({"9"}, {{"rule_type", "fixed"}, {"monthly_value", 1}, {"to_month", "2026-01"}}), "to_month"},
      {ask({"9"}, {{"rule_type", "other"}}), "rule_type"},
      {ask({}, {{"rule_type", "fixed"}, {"monthly_value", 1}}), "apartment_ids"},
  };
  for (const auto& b : bad) {
    auto a = api("POST", "/consumption-conventions/preview", b.body, admin, "1");
    EXPECT_EQ(a.status, 422) << b.field;
    EXPECT_TRUE(a.body["errors"].contains(b.field)) << a.body.dump();
  }
}

TEST_F(ConventionsTest, TheMonthBillsAnUnreadApartmentOnItsConvention) {
  // States of March's cold water (partly read): unit 5 billed on its convention, a read unit, and
  // unread ones.
  const auto effective = "/consumption-conventions/effective?year=2026&month=3&utility_type_id=" + std::to_string(cold);
  auto states = api("GET", effective, nullptr, admin, "1");
  ASSERT_EQ(states.status, 200) << states.body.dump();
  std::map<std::int64_t, std::string> state;
  // Each apartment id is mapped to its state for the month; this test relies on the values
  // convention, reading and missing.
  for (const auto& s : states.body["data"]) state[s["apartment_id"].get<std::int64_t>()] = s["state"];
  EXPECT_EQ(state[units["5"]], "convention");
  EXPECT_EQ(state[units["7"]], "reading");
  std::vector<std::string> unread;
  for (const auto& [number, id] : units)
    if (state[id] == "missing") unread.push_back(number);
  ASSERT_GE(unread.size(), 3u);

  // While some apartments are unread the month's cold water can only be spread by persons; a fixed
  // convention for each of them makes it a spread by consumption, each billed its 6 mc.
  std::int64_t column = 0;
  const auto columns = api("GET", "/expense-categories", nullptr, admin, "1").body["data"];
  // The spread needs the cold-water expense column, matched by both utility id and name.
  for (const auto& c : columns)
    if (c["utility_type_id"] == cold && c["name"] == "Apă rece") column = c["id"].get<std::int64_t>();
  ASSERT_GT(column, 0);
  const json spread = {{"category_id", column}, {"amount", 1000}, {"method", "per_consumption"},
                       {"period_year", 2026}, {"period_month", 3}};
  // While some apartments are unread, previewing a per-consumption spread is flagged as an
  // estimate.
  auto before = api("POST", "/distribution-lines/preview", spread, admin, "1");
  ASSERT_EQ(before.status, 200) << before.body.dump();
  EXPECT_EQ(before.body["data"]["is_estimate"], true);
  auto body = ask(unread, {{"rule_type", "fixed"}, {"monthly_value", 6}, {"reason", "Citire netransmisă"},
                           {"from_month", "2026-03"}});
  auto made_all = api("POST", "/consumption-conventions/bulk", body, admin, "1");
  ASSERT_EQ(made_all.status, 201) << made_all.body.dump();
  // One convention must be created for each unread apartment, since none of them has a conflicting
  // one.
  EXPECT_EQ(made_all.body["data"]["created"].get<std::size_t>(), unread.size());
  auto after = api("POST", "/distribution-lines/preview", spread, admin, "1");
  ASSERT_EQ(after.status, 200) << after.body.dump();
  EXPECT_EQ(after.body["data"]["is_estimate"], false) << "every apartment has a reading or a convention";
  json billed;
  for (const auto& item : after.body["data"]["amounts"])
    if (item["number"] == unread[0]) billed = item;
  ASSERT_TRUE(billed.is_object()) << after.body.dump();
  // The first unread apartment is billed on the 6 mc of its fixed convention and flagged as billed
  // by convention.
  EXPECT_DOUBLE_EQ(billed["basis"]["consumption"].get<double>(), 6.0) << billed.dump();
  EXPECT_EQ(billed["basis"]["convention"], true);
  EXPECT_GT(billed["amount"].get<double>(), 0.0);
  // The only parameter narrows the states to a single apartment id.
  states = api("GET", effective + "&only=" + std::to_string(units[unread[0]]), nullptr, admin, "1");
  ASSERT_EQ(states.body["data"].size(), 1u);
  EXPECT_EQ(states.body["data"][0]["state"], "convention");

  const auto list = api("GET", "/consumption-conventions", nullptr, admin, "1").body["data"];
  json made;
  for (const auto& c : list)
    if (c["apartment"]["number"] == unread[0]) made = c;
  ASSERT_TRUE(made.is_object());
  EXPECT_EQ(made["status"], "active");
  EXPECT_DOUBLE_EQ(made["reference_quantity"].get<double>(), 6.0);
  EXPECT_EQ(made["reason"], "Citire netransmisă");
  EXPECT_EQ(made["created_by_name"].is_string(), true);

  // Editing: the value and the end; an end before the start is refused.
  const auto path = "/consumption-conventions/" + std::to_string(made["id"].get<std::int64_t>());
  // A valid_until before the convention's start is refused.
  auto early = api("PUT", path, {{"monthly_value", 5}, {"reason", "Citire netransmisă"}, {"valid_until", "2026-01-31"}}, admin, "1");
  EXPECT_EQ(early.status, 422);
  // The edit accepts a decimal comma and nulls for the approval fields.
  auto edited = api("PUT", path, {{"monthly_value", "4,25"}, {"reason", "Contor defect"}, {"valid_until", "2026-12-31"},
                                  {"approved_by", nullptr}, {"approved_at", nullptr}}, admin, "1");
  ASSERT_EQ(edited.status, 200) << edited.body.dump();
  EXPECT_DOUBLE_EQ(edited.body["data"]["monthly_value"].get<double>(), 4.25);
  EXPECT_EQ(edited.body["data"]["valid_until"], "2026-12-31");

  // Ended after this month: it still bills March, and its note joins the reason.
  auto ended = api("POST", path + "/end", {{"end_month", "2026-03"}, {"reason", "contor montat"}}, admin, "1");
  ASSERT_EQ(ended.status, 200) << ended.body.dump();
  EXPECT_EQ(ended.body["data"]["valid_until"], "2026-03-31");
  EXPECT_EQ(ended.body["data"]["status"], "active");
  EXPECT_EQ(ended.body["data"]["reason"], "Contor defect · Încheiată: contor montat");
  // An end month before the convention's first month is refused.
  EXPECT_EQ(api("POST", path + "/end", {{"end_month", "2026-02"}}, admin, "1").status, 422);

  // Who may change conventions: not the committee; residents do not see them.
  const auto committee = sign_in("demo.comitet");
  EXPECT_EQ(api("GET", "/consumption-conventions", nullptr, committee, "1").status, 200);
  EXPECT_EQ(api("DELETE", path, nullptr, committee, "1").status, 403);
  EXPECT_EQ(api("POST", "/consumption-conventions/bulk", body, committee, "1").status, 403);
  EXPECT_EQ(api("GET", "/consumption-conventions", nullptr, sign_in("demo.locatar"), "1").status, 403);

  ASSERT_EQ(api("DELETE", path, nullptr, admin, "1").status, 200);
  // The second delete finds nothing, so it returns 404 rather than succeeding again.
  EXPECT_EQ(api("DELETE", path, nullptr, admin, "1").status, 404);
}

TEST_F(ConventionsTest, HistoryShowsReadMonthsConventionMonthsAndTheBuildingAverage) {
  // Requests six months of history for one apartment under the given token, so the same call
  // serves both the administrator and the resident.
  auto history = [&](const std::string& number, const std::string& token) {
    return api("GET", "/consumption-history?months=6&apartment_id=" + std::to_string(units.at(number)), nullptr, token,
               "1");
  };
  const auto read = history("7", admin);
  ASSERT_EQ(read.status, 200) << read.body.dump();
  ASSERT_FALSE(read.body["data"].empty());
  int with_cost = 0;
  for (const auto& r : read.body["data"]) {
    SCOPED_TRACE(r.dump());
    // year × 12 + month turns each period into one month count, so the six-month lower bound is a
    // single comparison.
    EXPECT_GE(r["period_year"].get<int>() * 12 + r["period_month"].get<int>(), 2025 * 12 + 10);  // six months to March
    // On read months, the difference between the two indexes must equal the total consumption
    // within rounding to thousandths.
    if (!r["current_index"].is_null())
      EXPECT_NEAR(r["current_index"].get<double>() - r["previous_index"].get<double>(), r["total_consumption"].get<double>(),
                  0.0005);
    // Only rows that are not billed by convention are required to carry a building average and an
    // apartment count of at least one.
    if (r["reading_type"] != "convention") {
      EXPECT_FALSE(r["building_average"].is_null());
      EXPECT_GE(r["apartment_count"].get<int>(), 1);
    }
    if (!r["tariff"].is_null()) {
      ++with_cost;
      // The estimated cost must equal consumption × tariff; both sides are compared in rounded
      // hundredths so that floating-point noise does not fail the check.
      const auto cost = std::llround(r["total_consumption"].get<double>() * r["tariff"].get<double>() * 100.0);
      EXPECT_EQ(std::llround(r["estimated_cost"].get<double>() * 100.0), cost);
    }
  }
  EXPECT_GT(with_cost, 0);

  // Unit 5's unread months of cold water are billed on its convention of 4,5 mc.
  const auto fifth = history("5", admin);
  ASSERT_EQ(fifth.status, 200);
  int on_convention = 0;
  for (const auto& r : fifth.body["data"])
    if (r["reading_type"] == "convention") {
      ++on_convention;
      EXPECT_DOUBLE_EQ(r["total_consumption"].get<double>(), 4.5);
    }
  EXPECT_GE(on_convention, 1);

  // A resident reads their own apartment only.
  const auto resident = sign_in("demo.locatar");
  // Each of the first eight apartments must answer either 200 (the resident's own) or 403; any
  // other status breaks the sum of eight.
  int own = 0, refused = 0;
  for (const auto& number : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
    const auto status = history(number, resident).status;
    own += status == 200;
    refused += status == 403;
  }
  EXPECT_GE(own, 1);
  EXPECT_EQ(own + refused, 8);
}

}  // namespace
}  // namespace dv::test
