// The heat distribution endpoints over a real socket: configurations with their checks, the preview
// that stores nothing, the calculation of a month that replaces the month's earlier one, and the
// demo's stored calculations, each adding up to its invoice to the ban.
#include <cmath>

#include "service_fixture.h"

namespace dv::test {
namespace {

// Each test signs in as demo.admin first; the helpers below send that token, and their last
// argument picks the association, with "1" as the demo block and "2" as the smaller association.
class HeatServiceTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
  }

  // Returns the whole body, meta included, not only data. The status is checked with EXPECT rather
  // than ASSERT, so a failed request is reported and the caller still indexes into whatever body
  // came back.
  json configs(const std::string& tenant = "1") {
    auto a = api("GET", "/heat-distribution/configs", nullptr, admin, tenant);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body;
  }

  // Only the data array is returned, and always for association "1", so this helper only suits
  // configurations of the demo block.
  json calculations(std::int64_t id) {
    auto a = api("GET", "/heat-distribution/configs/" + std::to_string(id) + "/calculations", nullptr, admin, "1");
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body["data"];
  }

  // The first apartments of the demo block by number, with their ids.
  std::vector<std::int64_t> apartment_ids(int count) {
    // per_page=100 fetches the block in one request; the loop keeps the first count rows in the
    // order the listing returns them and skips the rest.
    auto a = api("GET", "/apartments?per_page=100", nullptr, admin, "1");
    std::vector<std::int64_t> ids;
    for (const auto& row : a.body["data"])
      if (static_cast<int>(ids.size()) < count) ids.push_back(row["id"].get<std::int64_t>());
    return ids;
  }

  // The SET worked example over five demo apartments.
  json set_example() {
    // Index i of the three arrays below describes one apartment. Their SETs, 50 + 60 + 70 + 5 + 0
    // = 185, plus the 15 of the common spaces give exactly the 200 sent as total_heated_area, so
    // the association SET matches its components.
    auto ids = apartment_ids(5);
    const double set[] = {50, 60, 70, 5, 0};
    const char* state[] = {"connected", "connected", "connected", "disconnected_pipes", "disconnected_no_pipes"};
    const double area[] = {50, 60, 70, 50, 50};
    json lines = json::array();
    for (int i = 0; i < 5; ++i)
      lines.push_back({{"apartment_id", ids[i]}, {"status", state[i]}, {"set_value", set[i]}, {"useful_area", area[i]}});
    // The body sends an empty settings object; the create test shows what the server fills in for
    // it.
    return {{"name", "SET probă"},
            {"method", "ordin483_set"},
            {"total_heated_area", 200},
            {"common_area_set", 15},
            {"substation_loss_percent", 0},
            {"settings", json::object()},
            {"apartments", lines}};
  }

  // Token of demo.admin, set in SetUp before any test body runs.
  std::string admin;
};

// Every stored calculation adds up: apartments to the invoice, and the three parts to the whole.
void expect_adds_up(const json& calc) {
  // Amounts arrive as lei in doubles. Each is turned into bani with llround(x × 100) before
  // summing, so 1382.81 becomes 138281, and the totals are compared as exact integers instead of
  // as sums of doubles that may drift.
  const auto& data = calc["calculation_data"];
  long long bani = 0;
  for (const auto& line : data["per_apartment"]) bani += std::llround(line["cost_share"].get<double>() * 100);
  const auto total = std::llround(calc["total_cost"].get<double>() * 100);
  EXPECT_EQ(bani, total) << calc["period_month"];
  EXPECT_EQ(std::llround(calc["cost_common"].get<double>() * 100) + std::llround(calc["cost_connected"].get<double>() * 100) +
                std::llround(calc["cost_disconnected"].get<double>() * 100),
            total);
  // The server's own reconciliation must report no difference at all, not merely a small one.
  EXPECT_EQ(data["reconciliation"]["difference_cost"].get<double>(), 0);
}

TEST_F(HeatServiceTest, DemoConfigurationsAnnounceTheEngineAndEveryCalculationAddsUp) {
  auto list = configs();
  EXPECT_EQ(list["meta"]["engine_version"], 2);
  // The demo block has three seeded configurations, listed in the order checked below: SET,
  // allocators, the old SET formula.
  ASSERT_EQ(list["data"].size(), 3u);
  const auto& set = list["data"][0];
  EXPECT_EQ(set["method"], "ordin483_set");
  EXPECT_TRUE(set["is_active"]);
  EXPECT_EQ(set["apartments_count"], 41);
  EXPECT_EQ(list["data"][1]["method"], "ordin7_repartitoare");
  EXPECT_FALSE(list["data"][1]["is_active"]);
  EXPECT_EQ(list["data"][2]["method"], "set");
  EXPECT_FALSE(list["data"][2].contains("settings"));

  // set["id"] is a json value; it converts implicitly to the int64 parameter.
  auto months = calculations(set["id"]);
  ASSERT_EQ(months.size(), 3u);
  // Newest first: February, January, December for a clock in March.
  EXPECT_EQ(months[0]["period_month"], 2);
  EXPECT_EQ(months[1]["period_month"], 1);
  EXPECT_EQ(months[2]["period_month"], 12);
  for (const auto& c : months) expect_adds_up(c);
  auto trial = calculations(list["data"][1]["id"]);
  ASSERT_EQ(trial.size(), 1u);
  expect_adds_up(trial[0]);
  // Adding a bool to an int counts each true as one, so exactly one line of the allocator trial
  // may be an estimate.
  int estimated = 0;
  for (const auto& line : trial[0]["calculation_data"]["per_apartment"]) estimated += line["estimated"].get<bool>();
  EXPECT_EQ(estimated, 1);
  expect_adds_up(calculations(list["data"][2]["id"])[0]);

  // Association "2" has its own single configuration, so the listing is scoped to the association
  // in the request.
  auto villa = configs("2");
  ASSERT_EQ(villa["data"].size(), 1u);
  EXPECT_EQ(villa["data"][0]["method"], "suprafata_utila");
}

TEST_F(HeatServiceTest, ConfigurationsAreCreatedReadAndUpdatedAndBadOnesRefused) {
  auto created = api("POST", "/heat-distribution/configs", set_example(), admin, "1");
  ASSERT_EQ(created.status, 201) << created.body.dump();
  const auto id = created.body["id"].get<std::int64_t>();
  auto one = api("GET", "/heat-distribution/configs/" + std::to_string(id), nullptr, admin, "1");
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(one.body["data"]["apartments"].size(), 5u);
  EXPECT_EQ(one.body["data"]["apartments"][3]["status"], "disconnected_pipes");
  EXPECT_EQ(one.body["data"]["apartments"][3]["is_connected"], false);
  // The stored settings report fixed_percent 30, although set_example sends an empty settings
  // object.
  EXPECT_EQ(one.body["data"]["settings"]["fixed_percent"], 30);

  auto body = set_example();
  body["name"] = "SET redenumit";
  body["is_active"] = false;
  // A line stored the old way (no status, is_connected 0) reads as disconnected with pipes.
  body["apartments"][0].erase("status");
  body["apartments"][0]["is_connected"] = 0;
  auto updated = api("PUT", "/heat-distribution/configs/" + std::to_string(id), body, admin, "1");
  ASSERT_EQ(updated.status, 200) << updated.body.dump();
  EXPECT_EQ(updated.body["data"]["name"], "SET redenumit");
  EXPECT_EQ(updated.body["data"]["is_active"], false);
  EXPECT_EQ(updated.body["data"]["apartments"][0]["status"], "disconnected_pipes");

  // An apartment of association "2", taken from its configuration, so the "another association's
  // apartment" case below has a real id that belongs elsewhere.
  const auto villa_apartment = configs("2")["data"][0]["apartments"][0]["apartment_id"];
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::string message;
  };
  // Each case changes a fresh copy of set_example, so every refusal comes from that single change
  // alone.
  const Case cases[] = {
      {"no name", [](json& b) { b["name"] = "  "; }, "Dă un nume configurării."},
      {"negative association SET", [](json& b) { b["total_heated_area"] = -1; },
       "Suprafața termică trebuie să fie un număr pozitiv."},
      {"unreadable common SET", [](json& b) { b["common_area_set"] = "abc"; },
       "SET-ul spațiilor comune trebuie să fie un număr pozitiv."},
      {"loss above 100", [](json& b) { b["substation_loss_percent"] = 150; },
       "Pierderea la punctul termic e un procent între 0 și 100."},
      {"unknown method", [](json& b) { b["method"] = "dupa_noroc"; }, "Metoda de repartizare nu este cunoscută."},
      {"another association's apartment", [&](json& b) { b["apartments"][0]["apartment_id"] = villa_apartment; },
       "Configurarea cuprinde un apartament care nu aparține asociației."},
      {"an apartment twice", [](json& b) { b["apartments"][1]["apartment_id"] = b["apartments"][0]["apartment_id"]; },
       "Un apartament apare de două ori în configurare."},
      {"negative line value", [](json& b) { b["apartments"][2]["useful_area"] = -5; },
       "Valorile apartamentelor (suprafețe, SET, coeficienți) trebuie să fie numere pozitive."},
  };
  // The same bad body is sent both as a create and as an update of the configuration made above.
  // Only the create is checked for its message; the update must just be refused with 422.
  for (const auto& c : cases) {
    auto b = set_example();
    c.change(b);
    auto post = api("POST", "/heat-distribution/configs", b, admin, "1");
    EXPECT_EQ(post.status, 422) << c.name;
    EXPECT_EQ(post.body.value("message", ""), c.message) << c.name;
    auto put = api("PUT", "/heat-distribution/configs/" + std::to_string(id), b, admin, "1");
    EXPECT_EQ(put.status, 422) << c.name;
  }
  // Three demo configurations plus the one created here: none of the refused creates stored
  // anything, and the update did not add one.
  EXPECT_EQ(configs()["data"].size(), 4u);
  EXPECT_EQ(api("GET", "/heat-distribution/configs/9999", nullptr, admin, "1").status, 404);
}

TEST_F(HeatServiceTest, PreviewComputesTheWorkedExampleAndStoresNothing) {
  auto body = set_example();
  body["period_year"] = 2026;
  body["period_month"] = 2;
  // 10.5 Gcal and 5250 lei are the engine test's 10500 thousandths of a Gcal and 525000 bani, so
  // the expected shares below are those bani in lei.
  body["total_energy"] = 10.5;
  body["total_cost"] = 5250;
  auto a = api("POST", "/heat-distribution/preview", body, admin, "1");
  ASSERT_EQ(a.status, 200) << a.body.dump();
  const auto& data = a.body["calculation_data"];
  std::vector<double> costs;
  for (const auto& line : data["per_apartment"]) costs.push_back(line["cost_share"].get<double>());
  // Exact double equality holds because the server sends lei already rounded to the ban, e.g.
  // 138281 bani as 1382.81.
  EXPECT_EQ(costs, (std::vector<double>{1382.81, 1659.38, 1935.94, 201.56, 70.31}));
  EXPECT_EQ(data["engine"], "v2");
  EXPECT_EQ(data["reconciliation"]["difference_cost"], 0);
  EXPECT_EQ(data["reconciliation"]["total_cost"], 5250);
  // X3 is the common SET over the association SET: 15 / 200 = 0.075.
  EXPECT_EQ(data["parameters"]["X3"], 0.075);

  // The empty probe is refused as incomplete, never answered as a missing route.
  EXPECT_EQ(api("POST", "/heat-distribution/preview", json::object(), admin, "1").status, 422);
  body["total_cost"] = 0;
  EXPECT_EQ(api("POST", "/heat-distribution/preview", body, admin, "1").status, 422);
  // Still only the three demo configurations, so the preview stored none.
  EXPECT_EQ(configs()["data"].size(), 3u);
}

TEST_F(HeatServiceTest, CalculatingAMonthStoresItReplacesItAndRefusesEmptyInvoices) {
  auto created = api("POST", "/heat-distribution/configs", set_example(), admin, "1");
  const auto id = std::to_string(created.body["id"].get<std::int64_t>());
  json month = {{"period_year", 2026}, {"period_month", 1}, {"total_energy", 10.5}, {"total_cost", 5250}};
  auto first = api("POST", "/heat-distribution/configs/" + id + "/calculate", month, admin, "1");
  ASSERT_EQ(first.status, 201) << first.body.dump();
  // The three parts follow the SET shares of 200: common 5250 × 15/200 = 393.75, disconnected with
  // pipes 5250 × 5/200 = 131.25, connected 5250 × 180/200 = 4725.
  EXPECT_EQ(first.body["data"]["cost_common"], 393.75);
  EXPECT_EQ(first.body["data"]["cost_disconnected"], 131.25);
  EXPECT_EQ(first.body["data"]["cost_connected"], 4725);

  // Calculating January again with another cost must replace the earlier January result. 6000.01
  // also checks that a single ban survives the round trip.
  month["total_cost"] = 6000.01;
  ASSERT_EQ(api("POST", "/heat-distribution/configs/" + id + "/calculate", month, admin, "1").status, 201);
  month["period_month"] = 2;
  ASSERT_EQ(api("POST", "/heat-distribution/configs/" + id + "/calculate", month, admin, "1").status, 201);
  auto list = calculations(std::stoll(id));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["period_month"], 2);
  EXPECT_EQ(list[1]["period_month"], 1);
  EXPECT_EQ(list[1]["total_cost"], 6000.01);
  for (const auto& c : list) expect_adds_up(c);

  // Each bad invoice changes one field of the last valid month. 0.001 lei is a tenth of a ban, and
  // it must be refused just like a zero or negative cost.
  for (const auto& [field, value, message] :
       {std::tuple<const char*, json, const char*>{"total_energy", 0, "Scrie energia totală în Gcal (număr pozitiv)."},
        {"total_energy", nullptr, "Scrie energia totală în Gcal (număr pozitiv)."},
        {"total_cost", -1, "Scrie costul total din factură (număr pozitiv)."},
        {"total_cost", 0.001, "Scrie costul total din factură (număr pozitiv)."}}) {
    auto bad = month;
    bad[field] = value;
    auto a = api("POST", "/heat-distribution/configs/" + id + "/calculate", bad, admin, "1");
    EXPECT_EQ(a.status, 422) << field;
    EXPECT_EQ(a.body.value("message", ""), message) << field;
  }
  // Still two stored months, so none of the refused invoices was saved.
  EXPECT_EQ(calculations(std::stoll(id)).size(), 2u);
}

TEST_F(HeatServiceTest, ReadersSeeWritersChange) {
  const auto censor = sign_in("demo.cenzor");
  const auto resident = sign_in("demo.locatar");
  EXPECT_EQ(api("GET", "/heat-distribution/configs", nullptr, censor, "1").status, 200);
  EXPECT_EQ(api("POST", "/heat-distribution/configs", set_example(), censor, "1").status, 403);
  // The body has no period fields, yet the answer is 403 rather than 422: the role check comes
  // before the invoice checks.
  EXPECT_EQ(api("POST", "/heat-distribution/configs/1/calculate",
                {{"total_energy", 1}, {"total_cost", 1}}, censor, "1").status, 403);
  EXPECT_EQ(api("GET", "/heat-distribution/configs", nullptr, resident, "1").status, 403);
  EXPECT_EQ(api("POST", "/heat-distribution/preview", set_example(), resident, "1").status, 403);
  // An accountant may create a configuration, unlike the censor.
  EXPECT_EQ(api("POST", "/heat-distribution/configs", set_example(), sign_in("demo.contabil"), "1").status, 201);
}

}  // namespace
}  // namespace dv::test
