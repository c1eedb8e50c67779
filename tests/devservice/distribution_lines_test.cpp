// The month's distribution over a real socket, on the six-unit association: every method and area of
// the spread preview to the ban, the invoice's own area in category mode, multi-month shares, held
// invoices, the lines' checks and the refusal of lines above the invoice.
#include <numeric>

#include "service_fixture.h"
#include "store/billing_month_repository.h"
#include "store/database.h"

namespace dv::test {
namespace {

// Gives tenant 2 known weights for every distribution method. It reads back the ids the service
// assigned through the service's own list endpoints and keeps them in maps keyed by name.
class DistributionLinesTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    token = sign_in("demo.admin");
    // Six units: staircase "Unică" holds 1–3, staircase "Vest" 4–6. Surfaces 50…100 m², persons
    // 1/2/3/0/2/2, quotas 10/12/14/16/18/30 %, cold water in February 1,250 / 2,500 / 3,750 / 0,500 /
    // 1,000 / 1,000 mc (10 mc in all).
    auto& db = service->db();
    // The new 'Vest' staircase copies the building of tenant 2's existing staircase.
    store::Transaction tx(db);
    db.exec("INSERT INTO staircases (tenant_id, building_id, name) SELECT tenant_id, building_id, 'Vest' "
            "FROM staircases WHERE tenant_id = 2");
    const double surfaces[] = {50, 60, 70, 80, 90, 100};
    const int persons[] = {1, 2, 3, 0, 2, 2};
    const double quotas[] = {10, 12, 14, 16, 18, 30};
    // Cold water is in thousandths of a cubic metre, so 1250 is 1,250 mc and the six readings add
    // up to 10000, that is 10 mc.
    const int water[] = {1250, 2500, 3750, 500, 1000, 1000};
    for (int i = 0; i < 6; ++i) {
      auto st = db.prepare(
          "UPDATE apartments SET surface_mp = ?, person_count = ?, shares = ?, staircase_id = (SELECT "
          "CASE WHEN ? < 3 THEN MIN(id) ELSE MAX(id) END FROM staircases WHERE tenant_id = 2) "
          "WHERE tenant_id = 2 AND number = ?");
      // The zero-based index is bound here. Numbers 1–3 (i < 3) take the older staircase with the
      // smaller id, and 4–6 the new 'Vest' with the larger one.
      st.bind(1, surfaces[i]).bind(2, persons[i]).bind(3, quotas[i]).bind(4, i).bind(5, std::to_string(i + 1));
      st.run();
      // Only the February 2026 reading of the unit's meter is overwritten; the January cases
      // expect no readings at all.
      auto r = db.prepare(
          "UPDATE meter_readings SET consumption_e3 = ? WHERE period_year = 2026 AND period_month = 2 AND meter_id = "
          "(SELECT m.id FROM meters m JOIN apartments a ON a.id = m.apartment_id WHERE a.tenant_id = 2 AND a.number = ?)");
      r.bind(1, water[i]).bind(2, std::to_string(i + 1));
      r.run();
    }
    tx.commit();
    // Apartments, staircases, columns and utility types are looked up by their names from here on,
    // never by assumed ids.
    const auto apartments = get("/apartments?per_page=50");
    for (const auto& a : apartments["data"]) unit[a["number"].get<std::string>()] = a["id"];
    const auto staircases = get("/messages/staircases");
    for (const auto& s : staircases["data"]) stair[s["name"].get<std::string>()] = s["id"];
    const auto columns = get("/expense-categories");
    for (const auto& c : columns["data"]) column[c["name"].get<std::string>()] = c["id"];
    const auto types = get("/utility-types");
    for (const auto& t : types["data"]) type[t["name"].get<std::string>()] = t["id"];
    // The first provider listed issues every invoice these tests create.
    provider = get("/providers")["data"][0]["id"];
  }

  // Returns the whole body, not just data, always as the admin of tenant 2, and expects a 200.
  json get(const std::string& path) {
    auto a = api("GET", path, nullptr, token, "2");
    EXPECT_EQ(a.status, 200) << path << " " << a.body.dump();
    return a.body;
  }

  // Fills in February 2026 unless the body names its own period, as the no-readings case does with
  // month 1.
  Answer preview(json body) {
    if (!body.contains("period_year")) body["period_year"] = 2026;
    if (!body.contains("period_month")) body["period_month"] = 2;
    return api("POST", "/distribution-lines/preview", body, token, "2");
  }

  // Apartment number → amount of a preview's answer.
  std::map<std::string, double> by_number(const json& data) {
    std::map<std::string, double> out;
    for (const auto& a : data["amounts"]) out[a["number"].get<std::string>()] = a["amount"].get<double>();
    return out;
  }

  // Creates a maintenance invoice of 200 lei for February 2026. Keys in extra replace or add
  // fields, so callers give only what differs. The call expects a 201 and returns the new id.
  std::int64_t invoice(json extra = json::object()) {
    json body = {{"provider_id", provider},    {"expense_category_id", column["Întreținere"]},
                 {"invoice_number", "VT 001"}, {"year", 2026},
                 {"month", 2},                 {"issue_date", "2026-03-02"},
                 {"due_date", "2026-03-30"},   {"amount_total", 200},
                 {"amount_paid", 0}};
    for (auto& [k, v] : extra.items()) body[k] = v;
    auto a = api("POST", "/provider-invoices", body, token, "2");
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body["data"]["id"].get<std::int64_t>();
  }

  Answer add_line(std::int64_t invoice_id, json body) {
    return api("POST", "/provider-invoices/" + std::to_string(invoice_id) + "/distribution-lines", body, token, "2");
  }

  json overview(int year, int month) {
    return get("/distribution/overview?year=" + std::to_string(year) + "&month=" + std::to_string(month))["data"];
  }

  std::string token;
  std::map<std::string, json> unit, stair, column, type;
  json provider;
};

using Amounts = std::map<std::string, double>;

TEST_F(DistributionLinesTest, EveryMethodAndAreaSpreadsToTheBan) {
  // Units 2 and 5 form the group used by the group-scoped case.
  auto group = api("POST", "/apartment-groups", {{"name", "Uscătorie"}, {"kind", "group"}, {"apartment_ids", {unit["2"], unit["5"]}}}, token, "2");
  ASSERT_EQ(group.status, 201) << group.body.dump();
  struct Case {
    const char* name;
    json body;
    Amounts expected;
    bool estimate;
  };
  // Each amount can be checked against SetUp. Persons sum to 10, so 100 lei give 10 per person,
  // and quotas sum to 100. Readings sum to 10 mc, so 1,250 mc pays 12,50 lei, and one cold-water
  // meter each gives 60 / 6 = 10. In the listed-apartments case the single ban goes to unit 3
  // although 6 is listed first. Manual amounts are keyed by apartment id as text and may be
  // numbers or strings; unlisted units get 0.
  const Case cases[] = {
      // 100 ÷ 6 = 16,666…: the four bani left go to the first four (equal remainders, apartment order).
      {"equal shares", {{"amount", 100}},
       {{"1", 16.67}, {"2", 16.67}, {"3", 16.67}, {"4", 16.67}, {"5", 16.66}, {"6", 16.66}}, false},
      {"a credit note keeps its sign", {{"amount", -100}},
       {{"1", -16.67}, {"2", -16.67}, {"3", -16.67}, {"4", -16.67}, {"5", -16.66}, {"6", -16.66}}, false},
      // 10 persons: 1 → 10, 2 → 20, 3 → 30, nobody in 4.
      {"persons", {{"amount", 100}, {"method", "per_person"}},
       {{"1", 10}, {"2", 20}, {"3", 30}, {"4", 0}, {"5", 20}, {"6", 20}}, false},
      {"quota", {{"amount", 100}, {"method", "per_quota"}},
       {{"1", 10}, {"2", 12}, {"3", 14}, {"4", 16}, {"5", 18}, {"6", 30}}, false},
      // 450 m²: 100 × 50 / 450 = 11,111… → the largest remainders take the two bani left.
      {"surface", {{"amount", 100}, {"method", "per_shares"}},
       {{"1", 11.11}, {"2", 13.33}, {"3", 15.56}, {"4", 17.78}, {"5", 20}, {"6", 22.22}}, false},
      {"a legacy code reads as its method", {{"amount", 100}, {"method", "per_area"}},
       {{"1", 11.11}, {"2", 13.33}, {"3", 15.56}, {"4", 17.78}, {"5", 20}, {"6", 22.22}}, false},
      {"the month's readings", {{"amount", 100}, {"method", "per_consumption"}, {"category_id", column["Apă rece"]}},
       {{"1", 12.5}, {"2", 25}, {"3", 37.5}, {"4", 5}, {"5", 10}, {"6", 10}}, false},
      {"no readings: persons as an estimate",
       {{"amount", 100}, {"method", "per_consumption"}, {"category_id", column["Apă rece"]}, {"period_month", 1}},
       {{"1", 10}, {"2", 20}, {"3", 30}, {"4", 0}, {"5", 20}, {"6", 20}}, true},
      {"one cold water meter each",
       {{"amount", 60}, {"method", "per_meter_count"}, {"utility_type_id", type["Apă rece"]}},
       {{"1", 10}, {"2", 10}, {"3", 10}, {"4", 10}, {"5", 10}, {"6", 10}}, false},
      {"a staircase", {{"amount", 100}, {"scope_type", "staircase"}, {"scope_id", stair["Vest"]}},
       {{"4", 33.34}, {"5", 33.33}, {"6", 33.33}}, false},
      {"a group", {{"amount", 100}, {"scope_type", "group"}, {"scope_id", group.body["data"]["id"]}},
       {{"2", 50}, {"5", 50}}, false},
      {"listed apartments", {{"amount", 0.01}, {"scope_type", "apartments"}, {"scope_apartment_ids", {unit["6"], unit["3"]}}},
       {{"3", 0.01}, {"6", 0}}, false},
      {"manual amounts", {{"amount", 100}, {"method", "manual"}, {"manual_amounts", {{unit["1"].dump(), 40}, {unit["4"].dump(), "60.00"}}}},
       {{"1", 40}, {"2", 0}, {"3", 0}, {"4", 60}, {"5", 0}, {"6", 0}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json body = c.body;
    // Cases that name no column spread under the maintenance column.
    if (!body.contains("category_id")) body["category_id"] = column["Întreținere"];
    auto a = preview(body);
    ASSERT_EQ(a.status, 200) << a.body.dump();
    const auto& data = a.body["data"];
    const auto got = by_number(data);
    // Only units inside the scope come back: three for the staircase, two for the group and for
    // the listed apartments, six otherwise.
    ASSERT_EQ(got.size(), c.expected.size());
    for (const auto& [number, amount] : c.expected) EXPECT_NEAR(got.at(number), amount, 1e-9) << number;
    const double sum = std::accumulate(got.begin(), got.end(), 0.0, [](double s, const auto& p) { return s + p.second; });
    // The sum of doubles gets 1e-6 of slack, while each single amount and the allocated total must
    // match to 1e-9.
    EXPECT_NEAR(sum, data["allocated_amount"].get<double>(), 1e-6);
    EXPECT_NEAR(data["allocated_amount"].get<double>(), data["amount"].get<double>(), 1e-9);
    // Only the January consumption case is an estimate, because it has no readings and falls back
    // to persons.
    EXPECT_EQ(data["is_estimate"], c.estimate);
  }
}

TEST_F(DistributionLinesTest, ExemptExcludedAndWeightlessUnitsGetNothing) {
  // The exempt unit leaves every area; the column's exclusion leaves its lines.
  service->db().exec("UPDATE apartments SET is_exempt = 1 WHERE tenant_id = 2 AND number = '1'");
  ASSERT_EQ(api("PUT", "/expense-categories/" + column["Întreținere"].dump(), {{"excluded_apartment_ids", {unit["2"]}}}, token, "2").status, 200);
  auto a = preview({{"category_id", column["Întreținere"]}, {"amount", 100}});
  ASSERT_EQ(a.status, 200) << a.body.dump();
  // With unit 1 exempt and unit 2 excluded from the column, 100 lei split equally over the four
  // units left, 25 each.
  EXPECT_EQ(by_number(a.body["data"]), (Amounts{{"3", 25}, {"4", 25}, {"5", 25}, {"6", 25}}));

  // Nobody lives in 4: a line on its persons allocates nothing, says so and never divides by zero.
  auto empty = preview({{"category_id", column["Salubritate"]}, {"amount", 50}, {"method", "per_person"},
                        {"scope_type", "apartments"}, {"scope_apartment_ids", {unit["4"]}}});
  // Unit 4 alone, with zero persons, has no weight. All 50 lei stay unallocated and the answer
  // carries a message rather than failing.
  ASSERT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body["data"]["allocated_amount"], 0.0);
  EXPECT_EQ(empty.body["data"]["unallocated_amount"], 50.0);
  EXPECT_EQ(empty.body["data"]["no_weight"], true);
  EXPECT_TRUE(empty.body["data"].contains("message"));
}

TEST_F(DistributionLinesTest, CategoryModeFollowsTheInvoicesOwnArea) {
  // The invoice limits itself to 'Vest', units 4–6, and excludes unit 6. A preview tied to it
  // therefore spreads 200 lei over units 4 and 5 only.
  auto id = invoice({{"staircase_ids", {stair["Vest"]}}, {"excluded_apartment_ids", {unit["6"]}}});
  auto a = preview({{"category_id", column["Întreținere"]}, {"amount", 200}, {"invoice_id", id}});
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(by_number(a.body["data"]), (Amounts{{"4", 100}, {"5", 100}}));

  // A fixed number of paying units: equal slots, the empty ones stay unallocated.
  auto fixed = invoice({{"invoice_number", "VT 002"}, {"issue_date", "2026-03-03"}, {"eligible_units", 8}});
  // Eight paying units make 200 / 8 = 25 lei a slot. The six apartments take 150, and the two
  // empty slots leave 50 unallocated.
  auto f = preview({{"category_id", column["Întreținere"]}, {"amount", 200}, {"invoice_id", fixed}});
  ASSERT_EQ(f.status, 200);
  EXPECT_EQ(f.body["data"]["allocated_amount"], 150.0);
  EXPECT_EQ(f.body["data"]["unallocated_amount"], 50.0);
}

TEST_F(DistributionLinesTest, TheInvoiceFormsPreviewReadsTheConsumptionMonthsReadings) {
  // Previews a cold-water invoice of 100 lei before it is saved. The consumption month given
  // decides which readings weigh, with the same numbers as the preview cases: 12,50 lei for 1,250
  // mc in February.
  auto simulate = [&](json body) {
    body["expense_category_id"] = column["Apă rece"];
    body["amount_total"] = 100;
    auto a = api("POST", "/provider-invoices/simulate-distribution", body, token, "2");
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body["data"];
  };
  const Amounts by_readings{{"1", 12.5}, {"2", 25}, {"3", 37.5}, {"4", 5}, {"5", 10}, {"6", 10}};
  auto read = simulate({{"consumption_year", 2026}, {"consumption_month", 2}});
  EXPECT_EQ(by_number(read), by_readings);
  EXPECT_FALSE(read["is_estimate"]);
  // A month without readings falls back to persons, and says so.
  auto unread = simulate({{"consumption_year", 2026}, {"consumption_month", 1}});
  EXPECT_EQ(by_number(unread), (Amounts{{"1", 10}, {"2", 20}, {"3", 30}, {"4", 0}, {"5", 20}, {"6", 20}}));
  EXPECT_TRUE(unread["is_estimate"]);
  // Without a month: the working month (February, on the service's 16 March).
  EXPECT_EQ(by_number(simulate(json::object())), by_readings);
}

TEST_F(DistributionLinesTest, MultiMonthInvoicesShowEachMonthsShareAndHeldOnesWait) {
  invoice({{"amount_total", 1000}, {"month", 1}, {"issue_date", "2026-02-01"}, {"distribution_months", 3},
           {"distribution_start_year", 2026}, {"distribution_start_month", 1}});
  invoice({{"invoice_number", "VT 009"}, {"hold_until", "2026-04-01"}});
  // 1.000 lei over three months from January is 100000 / 3 = 33333 bani a month, and the leftover
  // ban makes March 333,34 lei. The invoice held until April is for February, yet no month lists
  // it.
  const std::pair<int, double> months[] = {{1, 333.33}, {2, 333.33}, {3, 333.34}};
  for (const auto& [month, share] : months) {
    SCOPED_TRACE(month);
    auto items = overview(2026, month);
    ASSERT_EQ(items.size(), 1u) << items.dump();  // the held invoice is left out
    EXPECT_EQ(items[0]["monthly_amount"], share);
    EXPECT_EQ(items[0]["is_multi_month"], true);
    EXPECT_EQ(items[0]["mode"], "category");
    // Without lines the invoice is in category mode, where its whole monthly share counts as
    // distributed and nothing remains.
    EXPECT_EQ(items[0]["distributed"], share);
    EXPECT_EQ(items[0]["remaining"], 0.0);
  }
  EXPECT_TRUE(overview(2026, 4).empty());
}

TEST_F(DistributionLinesTest, LinesAreCheckedAndNeverCoverMoreThanTheInvoice) {
  auto id = invoice();  // 200,00 lei
  // Five faults are reported at once, each under its own field: no column, a zero amount, a
  // staircase scope without its id, an unknown method, and a 256-character description over the
  // 255 limit.
  auto refused = add_line(id, {{"amount", 0}, {"scope_type", "staircase"}, {"method", "per_moon"},
                               {"description", std::string(256, 'x')}});
  ASSERT_EQ(refused.status, 422);
  const auto& e = refused.body["errors"];
  EXPECT_EQ(e["category_id"][0], "Alege coloana în care apare linia pe lista de plată.");
  EXPECT_EQ(e["amount"][0], "Suma liniei nu poate fi zero.");
  EXPECT_EQ(e["scope_id"][0], "Alege blocul, scara sau grupul pe care se împarte linia.");
  EXPECT_EQ(e["method"][0], "Metoda de repartizare nu este cunoscută.");
  EXPECT_EQ(e["description"][0], "Descrierea poate avea cel mult 255 de caractere.");
  // Another association's apartment, and manual amounts that do not add up to the line.
  auto foreign = add_line(id, {{"category_id", column["Întreținere"]}, {"amount", 10}, {"scope_type", "apartments"},
                               {"scope_apartment_ids", {1}}});
  // Apartment id 1 is reported as not belonging to tenant 2. The manual amounts give 4 lei against
  // a 10 lei line. Each refusal lands under the field at fault.
  EXPECT_EQ(foreign.body["errors"]["scope_apartment_ids"][0], "Un apartament ales nu aparține asociației.");
  auto manual = add_line(id, {{"category_id", column["Întreținere"]}, {"amount", 10}, {"method", "manual"},
                              {"manual_amounts", {{unit["1"].dump(), 4}}}});
  EXPECT_EQ(manual.body["errors"]["manual_amounts"][0], "Sumele manuale dau 4,00 lei, iar linia are 10,00 lei.");

  // per_surface is accepted and stored under the method name per_shares.
  auto first = add_line(id, {{"category_id", column["Întreținere"]}, {"amount", 150}, {"method", "per_surface"}});
  ASSERT_EQ(first.status, 201) << first.body.dump();
  EXPECT_EQ(first.body["data"]["method"], "per_shares");
  // Lines may cover at most the invoice. 150 + 50,01 = 200,01 against 200,00 is refused, while
  // exactly 50,00 sent as text is accepted and its description trimmed.
  auto over = add_line(id, {{"category_id", column["Salubritate"]}, {"amount", 50.01}});
  ASSERT_EQ(over.status, 422);
  EXPECT_EQ(over.body["errors"]["amount"][0], "Liniile ar depăși factura cu 0,01 lei: ar acoperi 200,01 din 200,00 lei.");
  auto rest = add_line(id, {{"category_id", column["Salubritate"]}, {"amount", "50.00"}, {"method", "per_person"},
                            {"description", "  Salubritate martie  "}});
  ASSERT_EQ(rest.status, 201);
  EXPECT_EQ(rest.body["data"]["description"], "Salubritate martie");

  // Once lines exist the invoice switches to lines mode, and the two lines cover its 200 lei
  // exactly.
  auto item = overview(2026, 2)[0];
  EXPECT_EQ(item["mode"], "lines");
  EXPECT_EQ(item["distributed"], 200.0);
  EXPECT_EQ(item["remaining"], 0.0);
  ASSERT_EQ(item["lines"].size(), 2u);

  // Editing a line gives its own amount back before the check.
  const auto line = first.body["data"]["id"].dump();
  // The edited line's own 150 lei are taken out before the check. 150,01 + 50 = 200,01 exceeds the
  // invoice, while 140 + 50 = 190 fits and leaves 10.
  auto grown = api("PUT", "/distribution-lines/" + line, {{"category_id", column["Întreținere"]}, {"amount", 150.01}}, token, "2");
  EXPECT_EQ(grown.status, 422);
  auto same = api("PUT", "/distribution-lines/" + line, {{"category_id", column["Întreținere"]}, {"amount", 140}}, token, "2");
  EXPECT_EQ(same.status, 200) << same.body.dump();
  EXPECT_EQ(overview(2026, 2)[0]["remaining"], 10.0);

  // Deleting the 140 lei line leaves only the 50 lei one. A second delete of the same id finds
  // nothing and answers 404.
  ASSERT_EQ(api("DELETE", "/distribution-lines/" + line, nullptr, token, "2").status, 200);
  EXPECT_EQ(api("DELETE", "/distribution-lines/" + line, nullptr, token, "2").status, 404);
  item = overview(2026, 2)[0];
  EXPECT_EQ(item["distributed"], 50.0);
  EXPECT_EQ(item["remaining"], 150.0);

  // A month closed in accounting keeps its lines: no line is added, changed or removed any more.
  {
    auto& db = service->db();
    store::Transaction tx(db);
    // Closes February 2026 for tenant 2 through the repository, committed before the next
    // requests.
    store::BillingMonthRepository(db).set_period_status(2, 2026, 2, "closed", 1);
    tx.commit();
  }
  const auto rest_id = rest.body["data"]["id"].dump();
  // After the close, adding or removing a line answers 422 and names the closed month. The 50 lei
  // already distributed stay unchanged.
  auto closed = add_line(id, {{"category_id", column["Salubritate"]}, {"amount", 1}});
  EXPECT_EQ(closed.status, 422);
  EXPECT_EQ(closed.body["message"], "Luna februarie 2026 este închisă în contabilitate: liniile facturii nu se mai pot schimba.");
  EXPECT_EQ(api("DELETE", "/distribution-lines/" + rest_id, nullptr, token, "2").status, 422);
  EXPECT_EQ(overview(2026, 2)[0]["distributed"], 50.0);

  // Another association never reaches the line; a resident never writes one.
  EXPECT_EQ(api("DELETE", "/distribution-lines/" + rest_id, nullptr, token, "1").status, 404);
  auto resident = sign_in("demo.locatar");
  EXPECT_EQ(api("POST", "/distribution-lines/preview", {{"amount", 1}}, resident, "1").status, 403);
}

// In the demo association the February items leave 120 lei undistributed in all, and exactly two
// invoices are in lines mode.
TEST_F(DistributionLinesTest, TheDemoMonthHasAGapOfOneHundredTwentyLei) {
  auto items = api("GET", "/distribution/overview?year=2026&month=2", nullptr, token, "1").body["data"];
  double gap = 0;
  int lines_mode = 0;
  for (const auto& i : items) {
    gap += i["remaining"].get<double>();
    lines_mode += i["mode"] == "lines";
    EXPECT_NE(i["category_name"], "Apă caldă");  // held at the provider
  }
  EXPECT_NEAR(gap, 120.0, 1e-9);
  EXPECT_EQ(lines_mode, 2);
}

}  // namespace
}  // namespace dv::test
