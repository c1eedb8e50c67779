// The people of an apartment over a real socket: the person checks, one primary contact at a time,
// moving out and back, a resident's declaration decided once, identity data kept from readers, and
// the co-owners and tenants.
#include "service_fixture.h"

namespace dv::test {
namespace {

// Tests the people attached to an apartment through real HTTP calls as the demo administrator in
// association 1. SetUp maps every unit number to its id once, so tests can address units by number
// through path. The residents helper lists people including those who moved out, and by_id picks
// one person out of such a list. The tests cover per-field refusals, a single primary contact,
// moving out and back, one-time moderation of declarations, hiding identity data from readers,
// co-owners and tenants, and person declarations for a chosen month, singly and in bulk.
class ResidentsTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
    const auto list = api("GET", "/apartments?per_page=500", nullptr, admin, "1");
    // The first page of up to 500 units covers the whole demo register, so every number is mapped.
    for (const auto& a : list.body["data"]) ids[a["number"].get<std::string>()] = std::to_string(a["id"].get<int>());
  }

  std::string path(const std::string& number, const std::string& rest = "/residents") {
    // at() throws for a number not in the map, which stops a test that names a missing unit
    // instead of building a bad path.
    return "/apartments/" + ids.at(number) + rest;
  }
  json residents(const std::string& number, const std::string& token = "") {
    // An empty token means the administrator's, and include_moved_out=1 keeps those who left in
    // the list.
    return api("GET", path(number, "/residents?include_moved_out=1"), nullptr, token.empty() ? admin : token, "1")
        .body["data"];
  }
  static json by_id(const json& list, const json& id) {
    for (const auto& r : list)
      if (r["id"] == id) return r;
    // A null result lets callers test for absence with is_null().
    return nullptr;
  }

  std::string admin;
  std::map<std::string, std::string> ids;
};

TEST_F(ResidentsTest, RefusesAPersonTheFormWouldRefuseWithTheFieldAndMessage) {
  const json base = {{"first_name", "Ana"}, {"last_name", "Pop"}, {"quality", "tenant"}};
  struct Case {
    json change;
    std::string field, message;
  };
  const std::vector<Case> cases = {
      {{{"first_name", "  "}}, "first_name", "Scrie prenumele."},
      {{{"cnp", "0123456789012"}}, "cnp", "CNP-ul are 13 cifre și nu începe cu 0."},
      {{{"cnp", "12345"}}, "cnp", "CNP-ul are 13 cifre și nu începe cu 0."},
      {{{"quality", "family"}}, "quality", "Alege calitatea persoanei."},
      {{{"contact_email", "ana@"}}, "contact_email", "Adresa de e-mail nu pare corectă."},
      {{{"create_account", true}, {"email", "fara-arond"}}, "email", "Adresa de e-mail nu pare corectă."},
      {{{"phone", "012345678901234567890"}}, "phone", "Telefonul are cel mult 20 de caractere."},
  };
  for (const auto& c : cases) {
    json body = base;
    // update overwrites base keys with the case's change, so each request differs from a valid
    // person in one field only.
    body.update(c.change);
    auto a = api("POST", path("2"), body, admin, "1");
    EXPECT_EQ(a.status, 422) << body.dump();
    EXPECT_EQ(a.body["errors"][c.field][0], c.message) << body.dump();
  }
  // A move-out on or before the move-in date is refused when editing.
  json body = base;
  // A blank CNP is accepted here, so the person is stored and can be edited below.
  body.update({{"move_in_date", "2026-05-10"}, {"cnp", ""}});
  auto added = api("POST", path("2"), body, admin, "1");
  ASSERT_EQ(added.status, 201) << added.body.dump();
  EXPECT_TRUE(added.body["data"]["cnp"].is_null());  // blank is no value
  const std::string id = std::to_string(added.body["data"]["id"].get<int>());
  // The move-out date equals the move-in date, which counts as too early.
  auto early = api("PUT", path("2", "/residents/" + id), {{"move_out_date", "2026-05-10"}}, admin, "1");
  EXPECT_EQ(early.status, 422);
  EXPECT_EQ(early.body["errors"]["move_out_date"][0], "Data plecării trebuie să fie după data mutării.");
}

TEST_F(ResidentsTest, KeepsOnePrimaryContactAmongThoseWhoLiveThere) {
  auto before = residents("3");
  json owner_id;
  for (const auto& r : before)
    if (r["is_primary_contact"] == true) owner_id = r["id"];
  ASSERT_FALSE(owner_id.is_null());

  auto added = api("POST", path("3"),
                   {{"first_name", "Ana"}, {"last_name", "Pop"}, {"quality", "tenant"}, {"is_primary_contact", true},
                    {"move_in_date", "2024-01-01"}},
                   admin, "1");
  ASSERT_EQ(added.status, 201) << added.body.dump();
  auto now = residents("3");
  // Adding a new primary contact clears the flag on the previous one.
  EXPECT_EQ(by_id(now, owner_id)["is_primary_contact"], false);
  EXPECT_EQ(by_id(now, added.body["data"]["id"])["is_primary_contact"], true);

  // The newcomer moves out (still flagged in the data, as sent); the owner becomes primary again and the
  // one who left keeps the flag, since only those who live there are cleared.
  const std::string ana = std::to_string(added.body["data"]["id"].get<int>());
  ASSERT_EQ(api("PUT", path("3", "/residents/" + ana), {{"move_out_date", "2024-06-30"}}, admin, "1").status, 200);
  const std::string owner = std::to_string(owner_id.get<int>());
  ASSERT_EQ(api("PUT", path("3", "/residents/" + owner), {{"is_primary_contact", true}}, admin, "1").status, 200);
  now = residents("3");
  EXPECT_EQ(by_id(now, owner_id)["is_primary_contact"], true);
  // Both the owner and the one who moved out now carry the flag, because the clearing skips those
  // who left.
  EXPECT_EQ(by_id(now, added.body["data"]["id"])["is_primary_contact"], true);
  // Without include_moved_out the one who left is not listed; undoing the move-out brings them back.
  auto active = api("GET", path("3"), nullptr, admin, "1").body["data"];
  EXPECT_TRUE(by_id(active, added.body["data"]["id"]).is_null());
  // Setting move_out_date to null undoes the move-out.
  ASSERT_EQ(api("PUT", path("3", "/residents/" + ana), {{"move_out_date", nullptr}}, admin, "1").status, 200);
  EXPECT_FALSE(by_id(api("GET", path("3"), nullptr, admin, "1").body["data"], added.body["data"]["id"]).is_null());
}

TEST_F(ResidentsTest, ADeclarationIsDecidedOnceAndReadersSeeNoIdentityData) {
  json pending;
  for (const auto& r : residents("8"))
    if (r["status"] == "pending") pending = r;
  ASSERT_FALSE(pending.is_null());
  const std::string moderate = "/residents/" + std::to_string(pending["id"].get<int>()) + "/moderate";
  // An unknown action is refused with 422 before the declaration is decided.
  EXPECT_EQ(api("POST", path("8", moderate), {{"action", "maybe"}}, admin, "1").status, 422);
  auto approved = api("POST", path("8", moderate), {{"action", "approve"}}, admin, "1");
  ASSERT_EQ(approved.status, 200) << approved.body.dump();
  EXPECT_EQ(approved.body["data"]["status"], "approved");
  // A second decision on the same declaration answers 409, so the first approval stands.
  EXPECT_EQ(api("POST", path("8", moderate), {{"action", "reject"}}, admin, "1").status, 409);

  // The administrator sees the owners' CNPs; a committee member reads the list without them and may not
  // write; a resident reaches only their own apartment.
  bool admin_sees = false;
  // It is enough for one resident of unit 1 to show a CNP as a string.
  for (const auto& r : residents("1")) admin_sees = admin_sees || (r.contains("cnp") && r["cnp"].is_string());
  EXPECT_TRUE(admin_sees);
  const auto committee = sign_in("demo.comitet");
  for (const auto& r : residents("1", committee)) {
    // For the committee reader, the identity fields are absent entirely, not merely null.
    EXPECT_FALSE(r.contains("cnp"));
    EXPECT_FALSE(r.contains("id_number"));
  }
  EXPECT_EQ(api("POST", path("1"), {{"first_name", "X"}}, committee, "1").status, 403);
  const auto resident = sign_in("demo.locatar");
  EXPECT_EQ(api("GET", path("5"), nullptr, resident, "1").status, 200);
  // The resident lives in unit 5 and gets 404 for unit 1, as with apartments.
  EXPECT_EQ(api("GET", path("1"), nullptr, resident, "1").status, 404);
}

TEST_F(ResidentsTest, AddsCoOwnersWithTheirShareAndTenants) {
  struct Case {
    json share;
    int status;
  };
  // Shares of 120, "abc" and -1 are refused. "33,5" is accepted with a decimal comma, and a null
  // share is accepted as unknown.
  for (const auto& c : std::vector<Case>{{120, 422}, {"abc", 422}, {-1, 422}, {"33,5", 201}, {nullptr, 201}}) {
    auto a = api("POST", path("4", "/co-owners"), {{"first_name", "Ana"}, {"last_name", "Pop"}, {"ownership_share", c.share}},
                 admin, "1");
    EXPECT_EQ(a.status, c.status) << c.share.dump();
    if (c.status == 422) {
      EXPECT_EQ(a.body["errors"]["ownership_share"][0], "Cota-parte trebuie să fie între 0 și 100%.");
    }
  }
  // A tenant needs a last name, so a first name alone is refused.
  EXPECT_EQ(api("POST", path("4", "/tenants"), {{"first_name", "Radu"}}, admin, "1").status, 422);
  ASSERT_EQ(api("POST", path("4", "/tenants"), {{"first_name", "Radu"}, {"last_name", "Iordache"}, {"phone", " 0755 "}},
                admin, "1").status, 201);
  auto own = api("GET", path("4", "/ownership"), nullptr, admin, "1").body["data"];
  ASSERT_GE(own["owners"].size(), 2u);
  // The co-owners added above come last in order, so the second to last holds 33.5 and the last
  // holds the null share.
  EXPECT_DOUBLE_EQ(own["owners"][own["owners"].size() - 2]["ownership_share"].get<double>(), 33.5);
  EXPECT_TRUE(own["owners"].back()["ownership_share"].is_null());
  EXPECT_EQ(own["tenants"].back()["name"], "Iordache Radu");
  // The tenant's phone is stored trimmed of spaces.
  EXPECT_EQ(own["tenants"].back()["phone"], "0755");
}

TEST_F(ResidentsTest, DeclaresPersonsForAChosenMonthOneByOneAndInBulk) {
  auto persons = [&](const std::string& number) {
    return api("GET", "/apartments/" + ids.at(number), nullptr, admin, "1").body["data"]["person_count"].get<int>();
  };
  // A past month's declaration is kept, but the register shows the latest one not after this month.
  ASSERT_EQ(api("POST", path("2", "/person-declaration"), {{"persons_count", 4}}, admin, "1").status, 201);
  auto past = api("POST", path("2", "/person-declaration"), {{"persons_count", 1}, {"year", 2026}, {"month", 1}}, admin, "1");
  ASSERT_EQ(past.status, 201) << past.body.dump();
  EXPECT_EQ(past.body["data"]["period"], "2026-01");
  // The January declaration of 1 does not replace the current month's 4 in the register.
  EXPECT_EQ(persons("2"), 4);
  // Month 13 is refused.
  EXPECT_EQ(api("POST", path("2", "/person-declaration"), {{"persons_count", 2}, {"year", 2026}, {"month", 13}}, admin, "1").status, 422);

  // In bulk: every item answered on its own; a refused one leaves the others stored.
  const std::string foreign = "999999";
  // The items cover a numeric id, a string id with 51 persons, an unknown apartment, a fractional
  // count and a count of 0, so each validation path is answered once.
  auto bulk = api("POST", "/apartments/person-declaration/bulk",
                  {{"year", 2026}, {"month", 3},
                   {"items", {{{"apartment_id", std::stoi(ids.at("3"))}, {"persons_count", 3}},
                              {{"apartment_id", ids.at("4")}, {"persons_count", 51}},
                              {{"apartment_id", foreign}, {"persons_count", 2}},
                              {{"apartment_id", ids.at("4")}, {"persons_count", 2.5}},
                              {{"apartment_id", ids.at("7")}, {"persons_count", 0}}}}},
                  admin, "1");
  ASSERT_EQ(bulk.status, 200) << bulk.body.dump();
  std::vector<bool> ok;
  for (const auto& r : bulk.body["results"]) ok.push_back(r["ok"].get<bool>());
  // Only the first and last items succeed; 0 is within the allowed range of 0 to 50.
  EXPECT_EQ(ok, (std::vector<bool>{true, false, false, false, true}));
  EXPECT_EQ(bulk.body["results"][1]["error"], "Numărul de persoane trebuie să fie un întreg între 0 și 50.");
  EXPECT_EQ(persons("3"), 3);
  EXPECT_EQ(persons("7"), 0);
  // An empty item list is refused as a whole, and a committee member may not use the bulk
  // endpoint.
  EXPECT_EQ(api("POST", "/apartments/person-declaration/bulk", {{"items", json::array()}}, admin, "1").status, 422);
  EXPECT_EQ(api("POST", "/apartments/person-declaration/bulk", {{"items", {{{"apartment_id", ids.at("3")}, {"persons_count", 1}}}}},
                sign_in("demo.comitet"), "1").status, 403);
}

}  // namespace
}  // namespace dv::test

