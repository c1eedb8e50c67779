// Dated apartment parameters and distribution areas over a real socket: a value valid from a day
// inside a month, the previous value closed the day before, the register kept as the same source,
// the grid's checks, access, and the areas' writes.
#include "service_fixture.h"

namespace dv::test {
namespace {

class ApartmentParametersTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
  }

  Answer save(const std::string& from, json changes, const std::string& note = "") {
    json body = {{"valid_from", from}, {"changes", changes}};
    if (!note.empty()) body["note"] = note;
    return api("PUT", "/apartment-parameters", body, admin, "1");
  }

  // The value of one key of one apartment on a day.
  double value(int apartment, const std::string& key, const std::string& date) {
    const auto rows = api("GET", "/apartment-parameters?date=" + date, nullptr, admin, "1").body["data"];
    for (const auto& row : rows)
      if (row["apartment_id"] == apartment) return row["values"][key].get<double>();
    ADD_FAILURE() << "no apartment " << apartment;
    return -1;
  }

  json history(int apartment, const std::string& key) {
    json out = json::array();
    const auto entries = api("GET", "/apartments/" + std::to_string(apartment) + "/parameters/history", nullptr, admin, "1").body["data"];
    for (const auto& e : entries)
      if (e["param_key"] == key) out.push_back(e);
    return out;
  }

  std::string admin;
};

TEST_F(ApartmentParametersTest, AValueValidFromTheFifteenth) {
  const double seeded = value(2, "surface_useful", "2026-03-01");
  ASSERT_GT(seeded, 0);
  auto saved = save("2026-03-15", {{{"apartment_id", 2}, {"param_key", "surface_useful"}, {"value", 60.5}}}, "PV AG 2/2026");
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  EXPECT_EQ(saved.body["message"], "1 valoare salvată.");

  EXPECT_DOUBLE_EQ(value(2, "surface_useful", "2026-03-01"), seeded);
  EXPECT_DOUBLE_EQ(value(2, "surface_useful", "2026-03-14"), seeded);
  EXPECT_DOUBLE_EQ(value(2, "surface_useful", "2026-03-15"), 60.5);
  EXPECT_DOUBLE_EQ(value(2, "surface_useful", "2026-03-20"), 60.5);
  auto h = history(2, "surface_useful");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0]["valid_from"], "2026-03-15");
  EXPECT_TRUE(h[0]["valid_until"].is_null());
  EXPECT_EQ(h[0]["note"], "PV AG 2/2026");
  EXPECT_EQ(h[0]["label"], "Supr. utilă (mp)");
  EXPECT_EQ(h[1]["valid_until"], "2026-03-14");

  // Saving the same day again replaces that value instead of stacking another one.
  ASSERT_EQ(save("2026-03-15", {{{"apartment_id", 2}, {"param_key", "surface_useful"}, {"value", "61"}}}).status, 200);
  EXPECT_EQ(history(2, "surface_useful").size(), 2u);
  EXPECT_DOUBLE_EQ(value(2, "surface_useful", "2026-03-20"), 61);
}

TEST_F(ApartmentParametersTest, AnEarlierChangeEndsWhereALaterOneBegins) {
  ASSERT_EQ(save("2026-04-01", {{{"apartment_id", 2}, {"param_key", "custom"}, {"value", 2}}}).status, 200);
  ASSERT_EQ(save("2026-03-15", {{{"apartment_id", 2}, {"param_key", "custom"}, {"value", 1.23456}}}).status, 200);
  EXPECT_DOUBLE_EQ(value(2, "custom", "2026-03-01"), 0);
  EXPECT_DOUBLE_EQ(value(2, "custom", "2026-03-20"), 1.2346);  // four decimals
  EXPECT_DOUBLE_EQ(value(2, "custom", "2026-04-10"), 2);
  auto h = history(2, "custom");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1]["valid_from"], "2026-03-15");
  EXPECT_EQ(h[1]["valid_until"], "2026-03-31");
}

TEST_F(ApartmentParametersTest, SurfacesSharesAndPersonsAreOneSourceWithTheRegister) {
  auto unit = [&](int id) { return api("GET", "/apartments/" + std::to_string(id), nullptr, admin, "1").body["data"]; };
  const double surface = unit(2)["surface_mp"];
  EXPECT_DOUBLE_EQ(value(2, "surface_total", "2026-03-01"), surface);

  // Valid from yesterday: the register shows it now; a day before still reads the register's old value.
  ASSERT_EQ(save("2026-03-15", {{{"apartment_id", 2}, {"param_key", "surface_total"}, {"value", 70}},
                                {{"apartment_id", 2}, {"param_key", "quota"}, {"value", 2.5}}}).status, 200);
  EXPECT_DOUBLE_EQ(unit(2)["surface_mp"].get<double>(), 70);
  EXPECT_DOUBLE_EQ(unit(2)["shares"].get<double>(), 2.5);
  EXPECT_DOUBLE_EQ(value(2, "surface_total", "2026-03-01"), surface);
  auto h = history(2, "surface_total");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_TRUE(h[1]["valid_from"].is_null());
  EXPECT_EQ(h[1]["valid_until"], "2026-03-14");
  EXPECT_DOUBLE_EQ(h[1]["value"].get<double>(), surface);

  // Valid from a later month: the register keeps today's value.
  const int persons = unit(2)["person_count"];
  ASSERT_EQ(save("2026-05-01", {{{"apartment_id", 2}, {"param_key", "persons"}, {"value", persons + 2}}}).status, 200);
  EXPECT_EQ(unit(2)["person_count"], persons);
  EXPECT_DOUBLE_EQ(value(2, "persons", "2026-05-01"), persons + 2);

  // A register edit and a person declaration are dated values as well.
  ASSERT_EQ(api("PUT", "/apartments/5", {{"shares", 3.25}}, admin, "1").status, 200);
  EXPECT_DOUBLE_EQ(value(5, "quota", "2026-03-16"), 3.25);
  auto q = history(5, "quota");
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0]["valid_from"], "2026-03-16");
  ASSERT_EQ(api("POST", "/apartments/6/person-declaration", {{"persons_count", 4}}, admin, "1").status, 201);
  EXPECT_DOUBLE_EQ(value(6, "persons", "2026-03-01"), 4);
  EXPECT_EQ(history(6, "persons")[0]["valid_from"], "2026-03-01");

  // The seeded declaration three months back.
  auto seeded = history(3, "persons");
  ASSERT_EQ(seeded.size(), 2u);
  EXPECT_EQ(seeded[0]["valid_from"], "2025-12-01");
  EXPECT_DOUBLE_EQ(value(3, "persons", "2025-11-01"), seeded[1]["value"].get<double>());
}

TEST_F(ApartmentParametersTest, TheGridsChecksAndNothingStoredOnARefusal) {
  struct Case {
    json change;
    const char* field;
    const char* message;
  } cases[] = {
      {{{"apartment_id", 2}, {"param_key", "persons"}, {"value", 2.5}}, "changes.0.value", "Trebuie să fie un număr întreg (fără zecimale)."},
      {{{"apartment_id", 2}, {"param_key", "quota"}, {"value", 100.00001}}, "changes.0.value", "Cota-parte indiviză nu poate depăși 100%."},
      {{{"apartment_id", 2}, {"param_key", "surface_total"}, {"value", 0}}, "changes.0.value", "Suprafața trebuie să fie mai mare decât 0."},
      {{{"apartment_id", 2}, {"param_key", "custom"}, {"value", -1}}, "changes.0.value", "Valoarea nu poate fi negativă."},
      {{{"apartment_id", 2}, {"param_key", "custom"}, {"value", "2,5"}}, "changes.0.value", "Scrie un număr."},
      {{{"apartment_id", 2}, {"param_key", "floor"}, {"value", 1}}, "changes.0.param_key", "Parametrul nu este cunoscut."},
      {{{"apartment_id", 42}, {"param_key", "custom"}, {"value", 1}}, "changes.0.apartment_id", "Apartamentul nu aparține asociației."},
  };
  for (const auto& c : cases) {
    // A valid change beside the wrong one is not stored either.
    auto a = save("2026-03-01", {{{"apartment_id", 1}, {"param_key", "custom"}, {"value", 9}}, c.change});
    ASSERT_EQ(a.status, 422) << c.change.dump();
    auto field = std::string(c.field).replace(8, 1, "1");
    EXPECT_EQ(a.body["errors"][field][0], c.message) << a.body.dump();
  }
  EXPECT_DOUBLE_EQ(value(1, "custom", "2026-03-01"), 0);
  EXPECT_EQ(save("2026-02-30", {{{"apartment_id", 1}, {"param_key", "custom"}, {"value", 9}}}).status, 422);
  EXPECT_EQ(save("2026-03-01", json::array()).status, 422);
  auto twice = save("2026-03-01", {{{"apartment_id", 1}, {"param_key", "custom"}, {"value", 9}},
                                   {{"apartment_id", "1"}, {"param_key", "custom"}, {"value", 8}}});
  EXPECT_EQ(twice.body["errors"]["changes.1"][0], "Aceeași celulă apare de două ori.");
  EXPECT_EQ(api("GET", "/apartment-parameters?date=2026-13-01", nullptr, admin, "1").status, 422);
}

TEST_F(ApartmentParametersTest, ReadersAndWriters) {
  auto committee = sign_in("demo.comitet");
  EXPECT_EQ(api("GET", "/apartment-parameters", nullptr, committee, "1").status, 200);
  EXPECT_EQ(api("GET", "/apartment-groups", nullptr, committee, "1").status, 200);
  EXPECT_EQ(api("PUT", "/apartment-parameters", {{"valid_from", "2026-03-01"}, {"changes", {{{"apartment_id", 1}, {"param_key", "custom"}, {"value", 1}}}}}, committee, "1").status, 403);
  EXPECT_EQ(api("POST", "/apartment-groups", {{"name", "G"}, {"kind", "group"}}, committee, "1").status, 403);
  auto resident = sign_in("demo.locatar");
  EXPECT_EQ(api("GET", "/apartment-parameters", nullptr, resident, "1").status, 403);
  EXPECT_EQ(api("GET", "/apartments/5/parameters/history", nullptr, resident, "1").status, 403);
  auto accountant = sign_in("demo.contabil");
  EXPECT_EQ(api("PUT", "/apartment-parameters", {{"valid_from", "2026-03-01"}, {"changes", {{{"apartment_id", 1}, {"param_key", "custom"}, {"value", 1}}}}}, accountant, "1").status, 200);
  auto rows = api("GET", "/apartment-parameters?date=2026-03-01", nullptr, admin, "1").body;
  EXPECT_EQ(rows["data"].size(), 41u);
  EXPECT_EQ(rows["date"], "2026-03-01");
}

TEST_F(ApartmentParametersTest, AreasCreateMoveAndDelete) {
  auto seeded = api("GET", "/apartment-groups", nullptr, admin, "1").body["data"];
  ASSERT_EQ(seeded.size(), 2u);
  EXPECT_EQ(seeded[0]["name"], "Tronson A");
  EXPECT_EQ(seeded[0]["kind"], "section");

  auto created = api("POST", "/apartment-groups", {{"name", " Grup boxe "}, {"kind", "group"}, {"apartment_ids", {1, 2, "3"}}}, admin, "1");
  ASSERT_EQ(created.status, 201) << created.body.dump();
  EXPECT_EQ(created.body["data"]["name"], "Grup boxe");
  EXPECT_EQ(created.body["data"]["apartment_ids"], json({1, 2, 3}));
  const auto id = std::to_string(created.body["data"]["id"].get<int>());

  struct Case {
    json body;
    const char* field;
    const char* message;
  } refused[] = {
      {{{"name", ""}, {"kind", "group"}}, "name", "Scrie o denumire."},
      {{{"name", "grup BOXE"}, {"kind", "group"}}, "name", "Există deja o arie cu denumirea „grup BOXE”."},
      {{{"name", "X"}, {"kind", "block"}}, "kind", "Alege tipul: tronson sau grup."},
      {{{"name", "X"}, {"kind", "group"}, {"apartment_ids", {42}}}, "apartment_ids", "Un apartament ales nu aparține asociației."},
  };
  for (const auto& c : refused) {
    auto a = api("POST", "/apartment-groups", c.body, admin, "1");
    ASSERT_EQ(a.status, 422) << c.body.dump();
    EXPECT_EQ(a.body["errors"][c.field][0], c.message);
  }

  // A move is two writes: the target gains the apartments (no repeats), the source loses them.
  ASSERT_EQ(api("PUT", "/apartment-groups/" + id, {{"apartment_ids", {1, 2, 3, 3, 17}}}, admin, "1").status, 200);
  auto group = api("PUT", "/apartment-groups/2", {{"apartment_ids", {18, 19, 20, 37, 38, 39, 40}}}, admin, "1");
  ASSERT_EQ(group.status, 200);
  auto after = api("GET", "/apartment-groups", nullptr, admin, "1").body["data"];
  EXPECT_EQ(after[2]["apartment_ids"], json({1, 2, 3, 17}));
  EXPECT_EQ(after[1]["name"], "Grup uscătorie");  // the name stays when only members are sent

  auto deleted = api("DELETE", "/apartment-groups/" + id, nullptr, admin, "1");
  ASSERT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.body["message"], "Grupul „Grup boxe\" a fost șters.");
  EXPECT_EQ(api("DELETE", "/apartment-groups/" + id, nullptr, admin, "1").status, 404);
  EXPECT_EQ(api("PUT", "/apartment-groups/" + id, {{"name", "Y"}}, admin, "2").status, 404);

  auto overview = api("GET", "/distribution/overview?year=2026&month=2", nullptr, admin, "1");
  ASSERT_EQ(overview.status, 200);
  EXPECT_TRUE(overview.body["data"].is_array());
  EXPECT_EQ(api("GET", "/distribution/overview?year=2026&month=13", nullptr, admin, "1").status, 422);
}

}  // namespace
}  // namespace dv::test
