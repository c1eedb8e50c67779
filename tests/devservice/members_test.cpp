// Members and what waits for them, over a real socket: invitations (checks, mail, the apartments
// they give), the second administrator of a raise to full control, the last administrator, access.
#include "service_fixture.h"

namespace dv::test {
namespace {

// Each test starts signed in as demo.admin of association "1".
class MembersTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    admin = sign_in("demo.admin");
  }

  // Searches the rows of a single /tenant-users request, made with the given token in association
  // "1". It returns json null when no row has that id, which the removal test relies on.
  json member(const std::string& token, int user_id) {
    const auto members = api("GET", "/tenant-users", nullptr, token, "1").body["data"];
    for (const auto& m : members)
      if (m["id"] == user_id) return m;
    return nullptr;
  }

  // Keeps what follows the last '/' of the mailed link. If the link had no '/', rfind gives npos,
  // and npos + 1 wraps to 0, so the whole string is returned.
  std::string token_of(const std::string& link) { return link.substr(link.rfind('/') + 1); }

  std::string admin;
};

// Seeded user ids of the demo block, as named in the comments; the role and removal tests act on
// them by id.
constexpr int kCommittee = 7;  // demo.comitet
constexpr int kPresident = 2;  // demo.presedinte

TEST_F(MembersTest, InvitationChecksAndTheLinkItMails) {
  // A resident without apartments sees nothing: refused, and nothing is stored.
  auto resident = api("POST", "/tenant-users", {{"name", "Ion Pop"}, {"email", "ion.pop@domusvera.test"}, {"role", "resident"}}, admin, "1");
  // The refusal comes as a field-keyed errors object, each field holding a list of messages.
  ASSERT_EQ(resident.status, 422);
  EXPECT_EQ(resident.body["errors"]["apartment_ids"][0], "Alege cel puțin un apartament: un locatar fără apartament nu vede nimic.");

  struct Case {
    json body;
    const char* field;
    const char* message;
  } refused[] = {
      {{{"name", " "}, {"email", "a@b.ro"}, {"role", "accountant"}}, "name", "Scrie numele complet."},
      {{{"name", "A B"}, {"email", "a@b"}, {"role", "accountant"}}, "email", "Scrie o adresă de email validă."},
      {{{"name", "A B"}, {"email", "a@b.ro"}}, "role", "Alege rolul trimis de server."},
      {{{"name", "A B"}, {"email", "a@b.ro"}, {"role", "owner"}}, "role", "Rolul ales nu există."},
      {{{"name", "A B"}, {"email", "a@b.ro"}, {"role", "resident"}, {"apartment_ids", {42}}}, "apartment_ids",
       "Un apartament ales nu aparține asociației."},  // apartment 42 belongs to the other association
      {{{"name", "A B"}, {"email", "demo.cenzor@domusvera.test"}, {"role", "accountant"}}, "email",
       "Adresa aparține deja unui membru al asociației."},
      {{{"name", "A B"}, {"email", "PAUL.ENE@domusvera.test"}, {"role", "accountant"}}, "email",
       "Există deja o invitație în așteptare pentru această adresă. Retrimite-o din lista „În așteptare”."},
  };
  // Each refused body must give 422 with the expected first message under its field. The PAUL.ENE
  // case is refused as a pending invitation even though it is written in capitals.
  for (const auto& c : refused) {
    auto a = api("POST", "/tenant-users", c.body, admin, "1");
    ASSERT_EQ(a.status, 422) << c.body.dump();
    EXPECT_EQ(a.body["errors"][c.field][0], c.message) << c.body.dump();
  }
  // Still only the two seeded invitations, so none of the refused requests left one behind.
  EXPECT_EQ(api("GET", "/tenant-invitations", nullptr, admin, "1").body["data"].size(), 2u);  // the seeded ones

  // An accountant needs no apartment; the mail carries a link the invitation page reads.
  request("DELETE", "/__test/outbox");
  auto ok = api("POST", "/tenant-users", {{"name", "Dana Ilie"}, {"email", "dana.ilie@domusvera.test"}, {"role", "accountant"}}, admin, "1");
  ASSERT_EQ(ok.status, 201) << ok.body.dump();
  // An accountant invitation needs no second administrator, unlike the admin one in the later
  // test.
  EXPECT_EQ(ok.body["data"]["requires_confirmation"], false);
  auto mails = outbox();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0]["to"], "dana.ilie@domusvera.test");
  // The invitation page is read without a token or association, only with the link's last segment.
  auto shown = api("GET", "/invitations/" + token_of(mails[0]["link"]));
  ASSERT_EQ(shown.status, 200);
  EXPECT_EQ(shown.body["data"]["role"], "accountant");

  // Sending it again makes a new link; the old one stops working.
  request("DELETE", "/__test/outbox");
  // Resend is addressed by the invitation id from the create response, not by its token.
  ASSERT_EQ(api("POST", "/tenant-invitations/" + std::to_string(ok.body["data"]["id"].get<int>()) + "/resend", nullptr, admin, "1").status, 200);
  auto again = outbox();
  ASSERT_EQ(again.size(), 1u);
  // The first link now gives 404, so resending replaced its token rather than adding a second one.
  EXPECT_EQ(api("GET", "/invitations/" + token_of(mails[0]["link"])).status, 404);
  EXPECT_EQ(api("GET", "/invitations/" + token_of(again[0]["link"])).status, 200);
}

TEST_F(MembersTest, AResidentInvitedToTwoApartmentsLivesInBoth) {
  request("DELETE", "/__test/outbox");
  // apartment_ids mixes the string "3" and the number 4, and both are accepted.
  auto invited = api("POST", "/tenant-users",
                     {{"name", "Ioana Stan"}, {"email", "ioana.stan@domusvera.test"}, {"role", "resident"}, {"apartment_ids", {"3", 4}}},
                     admin, "1");
  ASSERT_EQ(invited.status, 201) << invited.body.dump();
  EXPECT_EQ(invited.body["data"]["apartments"].size(), 2u);
  auto token = token_of(outbox()[0]["link"]);
  // Accepting needs only the link and a confirmed password. The response carries a sign-in token
  // for the new member, used at once below.
  auto accepted = api("POST", "/invitations/" + token + "/accept", {{"password", "parola-buna"}, {"password_confirmation", "parola-buna"}});
  ASSERT_EQ(accepted.status, 201) << accepted.body.dump();
  auto mine = api("GET", "/apartments", nullptr, accepted.body["token"], "1");
  EXPECT_EQ(mine.body["total"], 2);
}

TEST_F(MembersTest, ARaiseToFullControlWaitsForASecondAdministrator) {
  auto raise = api("PUT", "/tenant-users/" + std::to_string(kCommittee) + "/role", {{"role", "president"}}, admin, "1");
  // 202 means the request is stored but not applied; the member's role changes only after another
  // administrator confirms it.
  ASSERT_EQ(raise.status, 202) << raise.body.dump();
  EXPECT_EQ(raise.body["message"], "Cererea pentru rolul Președinte așteaptă confirmarea unui alt administrator.");
  EXPECT_EQ(member(admin, kCommittee)["role"], "committee_member");  // not applied yet
  const auto id = std::to_string(raise.body["data"]["id"].get<int>());

  // A second request for the same member is refused while the first waits.
  EXPECT_EQ(api("PUT", "/tenant-users/" + std::to_string(kCommittee) + "/role", {{"role", "admin"}}, admin, "1").status, 422);
  // The one who asked cannot confirm; nor can a member without full control.
  auto self = api("POST", "/tenant-role-changes/" + id + "/confirm", nullptr, admin, "1");
  EXPECT_EQ(self.status, 403);
  EXPECT_EQ(self.body["message"], "Confirmarea trebuie dată de un alt administrator decât cel care a cerut schimbarea.");
  // demo.comitet lacks full control, so it cannot confirm, even as the member being raised.
  EXPECT_EQ(api("POST", "/tenant-role-changes/" + id + "/confirm", nullptr, sign_in("demo.comitet"), "1").status, 403);
  EXPECT_EQ(member(admin, kCommittee)["role"], "committee_member");

  auto president = sign_in("demo.presedinte");
  auto confirmed = api("POST", "/tenant-role-changes/" + id + "/confirm", nullptr, president, "1");
  ASSERT_EQ(confirmed.status, 200) << confirmed.body.dump();
  EXPECT_EQ(member(admin, kCommittee)["role"], "president");
  const auto changes = api("GET", "/tenant-role-changes", nullptr, admin, "1").body["data"];
  // Once confirmed, no pending change remains for that member.
  for (const auto& c : changes) EXPECT_NE(c["user_id"], kCommittee);

  // Between full-control roles, and downwards, the change applies at once.
  auto direct = api("PUT", "/tenant-users/" + std::to_string(kPresident) + "/role", {{"role", "admin"}}, admin, "1");
  EXPECT_EQ(direct.status, 200);
  EXPECT_EQ(direct.body["message"], "Rolul a fost schimbat în Administrator.");
}

TEST_F(MembersTest, AnInvitationToFullControlIsConfirmedByAnotherAdministrator) {
  request("DELETE", "/__test/outbox");
  auto invited = api("POST", "/tenant-users", {{"name", "Sorin Pavel"}, {"email", "sorin.pavel@domusvera.test"}, {"role", "admin"}}, admin, "1");
  ASSERT_EQ(invited.status, 201);
  // Inviting to admin sets requires_confirmation, so accepting creates the account but withholds
  // the role.
  EXPECT_EQ(invited.body["data"]["requires_confirmation"], true);
  const auto id = std::to_string(invited.body["data"]["id"].get<int>());
  const auto token = token_of(outbox()[0]["link"]);
  json password = {{"password", "parola-buna"}, {"password_confirmation", "parola-buna"}};
  auto created = api("POST", "/invitations/" + token + "/accept", password);
  ASSERT_EQ(created.status, 201);
  EXPECT_EQ(created.body["awaiting_confirmation"], true);
  const std::string invitee = created.body["token"];
  // Accepting again with the new member's own token gives 409 while the confirmation is still
  // pending.
  EXPECT_EQ(api("POST", "/invitations/" + token + "/accept", nullptr, invitee).status, 409);

  // The administrator who sent the invitation cannot confirm it.
  EXPECT_EQ(api("POST", "/tenant-invitations/" + id + "/confirm", nullptr, admin, "1").status, 403);
  ASSERT_EQ(api("POST", "/tenant-invitations/" + id + "/confirm", nullptr, sign_in("demo.presedinte"), "1").status, 200);
  // After the president confirms, the same accept call succeeds, and the member then holds the
  // admin role.
  ASSERT_EQ(api("POST", "/invitations/" + token + "/accept", nullptr, invitee).status, 200);
  EXPECT_EQ(api("GET", "/me/permissions", nullptr, invitee, "1").body["data"]["role"], "admin");
}

TEST_F(MembersTest, TheLastFullControlMemberStays) {
  // In the small association demo.admin is the only member with full control.
  auto demote = api("PUT", "/tenant-users/1/role", {{"role", "accountant"}}, admin, "2");
  EXPECT_EQ(demote.status, 422);
  EXPECT_EQ(demote.body["message"], "Asociația trebuie să păstreze cel puțin un administrator sau președinte cu control complet.");
  EXPECT_EQ(api("DELETE", "/tenant-users/1", nullptr, admin, "2").status, 422);

  // In the demo block there are others, so a member with full control may leave.
  auto removed = api("DELETE", "/tenant-users/" + std::to_string(kPresident), nullptr, admin, "1");
  ASSERT_EQ(removed.status, 200);
  EXPECT_EQ(removed.body["message"], "Maria Ionescu a fost eliminat din asociație.");
  EXPECT_TRUE(member(admin, kPresident).is_null());
  // An unknown member gives 404 both for a role change and for removal, rather than 422.
  EXPECT_EQ(api("PUT", "/tenant-users/999/role", {{"role", "admin"}}, admin, "1").status, 404);
  EXPECT_EQ(api("DELETE", "/tenant-users/999", nullptr, admin, "1").status, 404);
}

TEST_F(MembersTest, OnlyMembersManagersReachMembers) {
  // None of these three roles may list members or invitations, or invite anyone.
  for (const char* who : {"demo.comitet", "demo.contabil", "demo.locatar"}) {
    auto token = sign_in(who);
    EXPECT_EQ(api("GET", "/tenant-users", nullptr, token, "1").status, 403) << who;
    EXPECT_EQ(api("GET", "/tenant-invitations", nullptr, token, "1").status, 403) << who;
    EXPECT_EQ(api("POST", "/tenant-users", {{"name", "X Y"}, {"email", "x@y.ro"}, {"role", "accountant"}}, token, "1").status, 403) << who;
  }
  auto president = sign_in("demo.presedinte");
  // Eleven members at five per page make three pages, the last holding one; the first page is
  // full.
  auto list = api("GET", "/tenant-users?per_page=5", nullptr, president, "1");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body["data"].size(), 5u);
  EXPECT_EQ(list.body["total"], 11);
  EXPECT_EQ(list.body["last_page"], 3);
  // The resident's apartment is listed with the member.
  const auto members = api("GET", "/tenant-users", nullptr, president, "1").body["data"];
  // Member rows carry their apartments; the resident's first apartment is number "5".
  for (const auto& m : members)
    if (m["email"] == "demo.locatar@domusvera.test") EXPECT_EQ(m["apartments"][0]["number"], "5");
}

}  // namespace
}  // namespace dv::test
