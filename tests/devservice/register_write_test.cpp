// The register's write side and the expense columns over a real socket: merge updates, duplicate
// numbers, deactivation, person declarations, the initial owner, the account sheet, roles.
#include "service_fixture.h"

namespace dv::test {
namespace {

// Exercises the write side of the apartment register and the expense columns through real HTTP
// calls made as the demo administrator in association 1. The tests cover creating, merge-updating
// and deactivating units, refusing duplicate numbers, per-field validation messages, person
// declarations, and adding an owner with a login account. They also cover the ledger's running
// balance, the paperless counts, refusals for read-only roles, and the create, order, hide and
// deactivate cycle for expense columns. SetUp signs in first, and every helper reuses that token.
// The send helper covers PUT and DELETE with a JSON body, while the fixture's api helper covers
// the rest.
class RegisterWriteTest : public ServiceTest {
 protected:
  void SetUp() override {
    // The base fixture must run first so the service is up before sign_in talks to it.
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
  }

  // The fixture's helper has no PUT; this one sends any method with a JSON body.
  Answer send(const std::string& method, const std::string& path, const json& body, const std::string& token) {
    // A new client is opened for each call, so no connection state carries over between requests.
    httplib::Client client("127.0.0.1", port);
    // The association header is fixed to 1, so send can only address association 1, unlike api,
    // which takes the association as an argument.
    httplib::Headers headers{{"Accept", "application/json"}, {"Authorization", "Bearer " + token}, {"X-Tenant-ID", "1"}};
    // A null body, as DELETE passes it, goes out as an empty string rather than the text "null".
    auto text = body.is_null() ? std::string() : body.dump();
    // Any method other than PUT is sent as DELETE, and every path is prefixed with the API root.
    auto r = method == "PUT" ? client.Put("/api/v1" + path, headers, text, "application/json")
                             : client.Delete("/api/v1" + path, headers, text, "application/json");
    Answer a;
    // With no response at all, the default Answer is returned untouched, so the caller's status
    // assertions fail instead of crashing.
    if (!r) return a;
    a.status = r->status;
    // Parsing with exceptions off turns a non-JSON reply into a discarded value instead of
    // throwing inside the test.
    a.body = json::parse(r->body, nullptr, false);
    return a;
  }

  // Reads back one unit as the administrator in association 1 and returns only its data object,
  // for checking state after a write.
  json apartment(int id) { return api("GET", "/apartments/" + std::to_string(id), nullptr, admin, "1").body["data"]; }

  std::string admin;
};

TEST_F(RegisterWriteTest, CreatesUpdatesByMergeAndDeactivates) {
  // The number is padded with spaces, the staircase id is a string, the floor is negative and
  // shares has six decimals, so one request checks trimming, id coercion, the floor range and
  // rounding.
  auto created = api("POST", "/apartments", {{"number", " 42B "}, {"staircase_id", "1"}, {"floor", -1}, {"shares", 1.234567}}, admin, "1");
  ASSERT_EQ(created.status, 201) << created.body.dump();
  const int id = created.body["data"]["id"];
  EXPECT_EQ(created.body["data"]["number"], "42B");
  EXPECT_EQ(created.body["data"]["building"]["name"], "Bloc Demo");  // taken from the staircase
  // Shares are kept to four decimals: 1.234567 becomes 1.2346.
  EXPECT_DOUBLE_EQ(created.body["data"]["shares"].get<double>(), 1.2346);

  // PUT changes only what it is sent.
  auto put = send("PUT", "/apartments/" + std::to_string(id), {{"type", "commercial"}, {"rooms", 2}}, admin);
  ASSERT_EQ(put.status, 200) << put.body.dump();
  auto after = apartment(id);
  EXPECT_EQ(after["type"], "commercial");
  EXPECT_EQ(after["rooms"], 2);
  EXPECT_EQ(after["floor"], -1);
  // Floor and number were not in the PUT body, yet they keep their values from creation.
  EXPECT_EQ(after["number"], "42B");

  // The same number on the same staircase is refused, in any case; on another staircase it is fine.
  auto dup = api("POST", "/apartments", {{"number", "42b"}, {"staircase_id", 1}}, admin, "1");
  // "42b" collides with "42B", so the duplicate check ignores letter case.
  EXPECT_EQ(dup.status, 422);
  EXPECT_EQ(dup.body["errors"]["number"][0], "Există deja apartamentul 42b pe această scară.");
  EXPECT_EQ(api("POST", "/apartments", {{"number", "42B"}, {"staircase_id", 2}}, admin, "1").status, 201);
  // Renaming onto an existing number is refused as well; keeping one's own number is not a duplicate.
  EXPECT_EQ(send("PUT", "/apartments/" + std::to_string(id), {{"number", "1"}}, admin).status, 422);
  // Sending the unit's own current number is accepted, so the duplicate check excludes the unit
  // being edited.
  EXPECT_EQ(send("PUT", "/apartments/" + std::to_string(id), {{"number", "42B"}}, admin).status, 200);

  auto gone = send("DELETE", "/apartments/" + std::to_string(id), nullptr, admin);
  EXPECT_EQ(gone.status, 200);
  // After DELETE the unit reads as not found, so it no longer shows in the register.
  EXPECT_EQ(api("GET", "/apartments/" + std::to_string(id), nullptr, admin, "1").status, 404);
  auto list = api("GET", "/apartments?per_page=999", nullptr, admin, "1");
  // The deleted unit is not counted in the total.
  EXPECT_EQ(list.body["total"], 42);  // 41 demo units + the one on staircase B
}

// Each case posts one bad field, with a valid number where the field is not the number itself, so
// exactly that field's first message can be compared.
TEST_F(RegisterWriteTest, RefusesInvalidValuesWithFieldMessages) {
  struct Case {
    json body;
    const char* field;
    const char* message;
  };
  // The 21-character number is one over the 20 limit, floor 101 is one over 100, rooms 0 and
  // surface 0 sit just below their ranges, and shares 100.5 is just above 100.
  const Case cases[] = {
      {{{"number", ""}}, "number", "Scrie numărul apartamentului."},
      {{{"number", std::string(21, '9')}}, "number", "Numărul nu poate depăși 20 de caractere."},
      {{{"number", "900"}, {"floor", 101}}, "floor", "Etajul trebuie să fie între −5 și 100."},
      {{{"number", "900"}, {"rooms", 0}}, "rooms", "Camerele: între 1 și 20."},
      {{{"number", "900"}, {"surface_mp", 0}}, "surface_mp",
       "Suprafața trebuie să fie mai mare decât 0 și cel mult 9.999,99 m² (lasă gol dacă nu o știi)."},
      {{{"number", "900"}, {"shares", "abc"}}, "shares", "Cota-parte nu pare un număr."},
      {{{"number", "900"}, {"shares", 100.5}}, "shares", "Cota-parte trebuie să fie între 0 și 100%."},
      {{{"number", "900"}, {"staircase_id", 999}}, "staircase_id", "Scara aleasă nu aparține asociației."},
  };
  for (const auto& c : cases) {
    auto a = api("POST", "/apartments", c.body, admin, "1");
    EXPECT_EQ(a.status, 422) << c.body.dump();
    EXPECT_EQ(a.body["errors"][c.field][0], c.message) << c.body.dump();
  }
}

// A declaration of 51 persons is refused and one of 3 is stored. A resident with a malformed login
// email is refused. A full owner with an account gets a user id, is embedded in the apartment's
// residents, and receives a mail.
TEST_F(RegisterWriteTest, DeclaresPersonsAndAddsTheOwnerWithAnAccount) {
  auto created = api("POST", "/apartments", {{"number", "77"}, {"staircase_id", 1}}, admin, "1");
  const std::string id = std::to_string(created.body["data"]["id"].get<int>());
  EXPECT_EQ(api("POST", "/apartments/" + id + "/person-declaration", {{"persons_count", 51}}, admin, "1").status, 422);
  EXPECT_EQ(api("POST", "/apartments/" + id + "/person-declaration", {{"persons_count", 3}}, admin, "1").status, 201);
  // The register's person_count reflects the declaration just stored.
  EXPECT_EQ(apartment(std::stoi(id))["person_count"], 3);

  auto bad = api("POST", "/apartments/" + id + "/residents",
                 {{"first_name", "Ion"}, {"create_account", true}, {"email", "fara-arond"}}, admin, "1");
  EXPECT_EQ(bad.status, 422);
  auto owner = api("POST", "/apartments/" + id + "/residents",
                   {{"first_name", "Ion"}, {"last_name", "Pop"}, {"is_owner", true}, {"is_primary_contact", true},
                    {"quality", "owner"}, {"move_in_date", "2026-03-16"}, {"create_account", true},
                    {"email", "ion.pop@example.ro"}},
                   admin, "1");
  ASSERT_EQ(owner.status, 201) << owner.body.dump();
  // The display name is the last name followed by the first name.
  EXPECT_EQ(owner.body["data"]["name"], "Pop Ion");
  EXPECT_FALSE(owner.body["data"]["user_id"].is_null());
  EXPECT_EQ(owner.body["data"]["apartment"]["residents"][0]["name"], "Pop Ion");
  bool mailed = false;
  // The outbox is scanned for any message to the new owner's address, whatever its position.
  for (const auto& m : outbox()) mailed = mailed || m["to"] == "ion.pop@example.ro";
  EXPECT_TRUE(mailed);
}

// Replays every unit's ledger from its opening balance, adding debit minus credit per entry; each
// entry's stored balance must match the sum so far, the end must match closing_balance, and that
// must match the register's balance.
TEST_F(RegisterWriteTest, LedgerEndsAtTheBalanceWithARunningBalance) {
  auto list = api("GET", "/apartments?per_page=999", nullptr, admin, "1").body["data"];
  int checked = 0;
  for (const auto& a : list) {
    auto ledger = api("GET", "/apartments/" + std::to_string(a["id"].get<int>()) + "/ledger", nullptr, admin, "1");
    ASSERT_EQ(ledger.status, 200);
    const auto& d = ledger.body["data"];
    double running = d["opening_balance"].get<double>();
    for (const auto& e : d["entries"]) {
      running += e["debit"].get<double>() - e["credit"].get<double>();
      EXPECT_NEAR(e["balance"].get<double>(), running, 0.001);
    }
    // The tolerance of 0.001 absorbs floating-point sums over many entries.
    EXPECT_NEAR(running, d["closing_balance"].get<double>(), 0.001);
    EXPECT_NEAR(d["closing_balance"].get<double>(), a["balance"].get<double>(), 0.001);
    // Unit "1" must have a long history, so the running check covers more than a handful of rows
    // there.
    if (a["number"] == "1") EXPECT_GT(d["entries"].size(), 40u);
    ++checked;
  }
  // All 41 demo units were walked, so none was skipped by an empty or failing list.
  EXPECT_EQ(checked, 41);
}

TEST_F(RegisterWriteTest, PaperlessCountsAndStaircases) {
  auto before = api("GET", "/paperless/summary", nullptr, admin, "1").body;
  EXPECT_EQ(before["total"], 41);
  EXPECT_EQ(send("PUT", "/apartments/1/paperless", {{"paperless", true}}, admin).status, 200);
  auto after = api("GET", "/paperless/summary", nullptr, admin, "1").body;
  const int delta = after["paperless"].get<int>() - before["paperless"].get<int>();
  // The change may be 0 or 1, because unit 1 may already be paperless in the demo data; the flag
  // on the unit is then checked directly.
  EXPECT_TRUE(delta == 0 || delta == 1);
  EXPECT_EQ(apartment(1)["paperless_slips"], true);
  auto stairs = api("GET", "/messages/staircases", nullptr, admin, "1").body["data"];
  // The demo association has two staircases, listed with their building name.
  ASSERT_EQ(stairs.size(), 2u);
  EXPECT_EQ(stairs[0]["building_name"], "Bloc Demo");
}

// The committee member is refused every write, on apartments and on expense categories, but may
// still list categories. The resident is refused even the paperless summary.
TEST_F(RegisterWriteTest, ReadOnlyRolesAreRefused) {
  auto member = sign_in("demo.comitet");
  EXPECT_EQ(api("POST", "/apartments", {{"number", "500"}}, member, "1").status, 403);
  EXPECT_EQ(send("PUT", "/apartments/1", {{"rooms", 2}}, member).status, 403);
  EXPECT_EQ(send("DELETE", "/apartments/1", nullptr, member).status, 403);
  EXPECT_EQ(api("POST", "/expense-categories", {{"name", "X"}}, member, "1").status, 403);
  EXPECT_EQ(api("GET", "/expense-categories", nullptr, member, "1").status, 200);
  auto resident = sign_in("demo.locatar");
  EXPECT_EQ(api("GET", "/paperless/summary", nullptr, resident, "1").status, 403);
}

TEST_F(RegisterWriteTest, ExpenseColumnsCreateOrderHideAndDeactivate) {
  auto list = api("GET", "/expense-categories?per_page=999", nullptr, admin, "1").body["data"];
  // At least nine demo columns are expected; the last listed supplies the highest display order,
  // so the new column can be placed after it.
  ASSERT_GE(list.size(), 9u);
  const int last_order = list.back()["display_order"];
  auto types = api("GET", "/utility-types", nullptr, admin, "1").body["data"];
  ASSERT_FALSE(types.empty());
  // The first utility type is measured in "mc" and is used below as the column's metered type.
  EXPECT_EQ(types[0]["unit"], "mc");

  // The excluded list sends the same apartment as a string and as a number, to check that ids are
  // coerced and duplicates removed.
  auto created = api("POST", "/expense-categories",
                     {{"name", "Gaz"}, {"distribution_method", "per_consumption"}, {"utility_type_id", types[0]["id"]},
                      {"tariff", 12.5}, {"display_order", last_order + 1}, {"staircase_ids", {1}},
                      {"excluded_apartment_ids", {"3", 3}}},
                     admin, "1");
  ASSERT_EQ(created.status, 201) << created.body.dump();
  const std::string id = std::to_string(created.body["data"]["id"].get<int>());
  EXPECT_EQ(created.body["data"]["utility_type"]["name"], "Apă rece");
  // The two forms of apartment 3 collapse into a single numeric entry.
  EXPECT_EQ(created.body["data"]["excluded_apartment_ids"], json::array({3}));

  // The column is moved to the front by setting its display order to 1.
  auto order = send("PUT", "/expense-categories/" + id, {{"display_order", 1}}, admin);
  EXPECT_EQ(order.status, 200);
  EXPECT_EQ(order.body["data"]["tariff"], 12.5);  // untouched by a partial update
  // Hiding works through the same PUT with is_active false.
  EXPECT_EQ(send("PUT", "/expense-categories/" + id, {{"is_active", false}}, admin).body["data"]["is_active"], false);

  struct Case {
    json body;
    const char* field;
  };
  // Each body is a partial update that breaks one rule: a blank name, a negative tariff, a
  // comma-decimal tariff, a metered method without a utility type, an unknown method, and a
  // staircase outside the association.
  const Case refused[] = {
      {{{"name", " "}}, "name"},
      {{{"tariff", -1}}, "tariff"},
      {{{"tariff", "12,5"}}, "tariff"},
      {{{"distribution_method", "per_meter_count"}, {"utility_type_id", nullptr}}, "utility_type_id"},
      {{{"distribution_method", "weird"}}, "distribution_method"},
      {{{"staircase_ids", {999}}}, "staircase_ids"},
  };
  for (const auto& c : refused) {
    auto a = send("PUT", "/expense-categories/" + id, c.body, admin);
    EXPECT_EQ(a.status, 422) << c.body.dump();
    // Only the presence of the field's error is checked here, not the message wording.
    EXPECT_TRUE(a.body["errors"].contains(c.field)) << a.body.dump();
  }

  // DELETE keeps the column, switching it to inactive, so the list still returns it.
  EXPECT_EQ(send("DELETE", "/expense-categories/" + id, nullptr, admin).status, 200);
  int kept = 0;
  auto after = api("GET", "/expense-categories", nullptr, admin, "1");
  for (const auto& c : after.body["data"])
    if (std::to_string(c["id"].get<int>()) == id && c["is_active"] == false) ++kept;
  // Exactly one row with this id and is_active false must be listed.
  EXPECT_EQ(kept, 1) << after.body.dump();
}

}  // namespace
}  // namespace dv::test
