// Announcements and direct conversations over a real socket: who sees which message, read marks kept
// per user, who may write, and the feed items a message puts in the recipients' notifications.
#include <algorithm>

#include "service_fixture.h"

namespace dv::test {
namespace {

class MessagesTest : public ServiceTest {
 protected:
  // Fetches one page of up to 100 messages as the caller in association 1. A failed status is
  // recorded but the body is still returned, so callers go on with whatever JSON came back. With
  // 30 messages in the demo, one page holds the caller's whole list.
  json all_messages(const std::string& token) {
    auto a = api("GET", "/messages?per_page=100", nullptr, token, "1");
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body;
  }
  // Returns a pointer into the page it was given, so the pointer is valid only while that page
  // lives. The first message with the subject wins, and nullptr means none, which the tests use
  // directly as a boolean.
  static const json* by_subject(const json& page, const std::string& subject) {
    for (const auto& m : page["data"])
      if (m["subject"] == subject) return &m;
    return nullptr;
  }
  // Counts the caller's messages whose is_read is false. It re-reads the list each time, so a call
  // made after a read mark already sees that mark.
  int unread(const std::string& token) {
    int n = 0;
    auto page = all_messages(token);
    for (const auto& m : page["data"]) n += !m["is_read"].get<bool>();
    return n;
  }
  // The id is looked up through the caller's own view, so a message the caller may not see gives
  // "0". It is returned as text because callers splice it into paths.
  std::string id_of(const std::string& token, const std::string& subject) {
    auto page = all_messages(token);
    auto m = by_subject(page, subject);
    return m ? std::to_string((*m)["id"].get<std::int64_t>()) : std::string("0");
  }
  // Finds an apartment by its number in the given association's apartments-list. A number that is
  // not found, or a refused list, gives 0, which is why callers assert a positive id before using
  // it.
  std::int64_t apartment_id(const std::string& token, const std::string& number, const std::string& tenant = "1") {
    auto list = api("GET", "/messages/apartments-list", nullptr, token, tenant);
    for (const auto& a : list.body["data"])
      if (a["number"] == number) return a["id"];
    return 0;
  }
  // Counts only feed items of the given type whose data carry a message_id, so other notifications
  // of the same type are not counted. The notifications call passes no association header.
  int feed_items(const std::string& token, const std::string& type) {
    int n = 0;
    auto feed = api("GET", "/notifications?per_page=100", nullptr, token);
    for (const auto& item : feed.body["data"])
      if (item["type"] == type && item["data"].contains("message_id")) ++n;
    return n;
  }
  // Returns only the data array of the caller's direct conversations in association 1. Direct
  // messages appear here, never in all_messages.
  json conversations(const std::string& token) {
    auto a = api("GET", "/messages/direct", nullptr, token, "1");
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body["data"];
  }
};

// The administrator sees all 30 association messages. The resident sees 28: those meant for
// everyone plus those aimed at apartment 5, alone or among several.
TEST_F(MessagesTest, AResidentSeesTheAssociationsAndTheirApartmentsMessagesOnly) {
  auto admin = sign_in("demo.admin");
  auto resident = sign_in("demo.locatar");
  auto staff = all_messages(admin);
  EXPECT_EQ(staff["total"], 30);
  // Newest first, never a direct message.
  EXPECT_EQ(staff["data"][0]["subject"], "Adunarea generală din 28 martie");
  for (const auto& m : staff["data"]) EXPECT_NE(m["type"], "direct");

  auto mine = all_messages(resident);
  EXPECT_TRUE(by_subject(mine, "Restanță la întreținere"));            // apartment 5
  EXPECT_TRUE(by_subject(mine, "Actualizarea datelor de contact"));    // 5, 6 and 12
  EXPECT_FALSE(by_subject(mine, "Infiltrație în apartamentul de dedesubt"));  // apartment 7
  EXPECT_FALSE(by_subject(mine, "Actualizarea regulamentului"));       // 7, 8 and 9
  EXPECT_EQ(mine["total"], 28);
  // A message the resident may not see answers 404, the same as a missing id. One addressed to
  // their apartment opens.
  EXPECT_EQ(api("GET", "/messages/" + id_of(admin, "Infiltrație în apartamentul de dedesubt"), nullptr, resident, "1").status, 404);
  EXPECT_EQ(api("GET", "/messages/" + id_of(admin, "Restanță la întreținere"), nullptr, resident, "1").status, 200);
  // Another association's resident of nothing sees nothing of this one.
  EXPECT_EQ(api("GET", "/messages", nullptr, resident, "2").status, 403);
}

TEST_F(MessagesTest, ReadMarksBelongToEachUser) {
  auto admin = sign_in("demo.admin");
  auto resident = sign_in("demo.locatar");
  const int admin_unread = unread(admin);
  const int resident_unread = unread(resident);
  // The demo leaves this resident with 5 unread messages. The sums further down count from that
  // number.
  EXPECT_EQ(resident_unread, 5);
  ASSERT_GT(admin_unread, 0);

  // Opening reads it, for the one who opened it only.
  const auto id = id_of(resident, "Adunarea generală din 28 martie");
  // Opening a message with GET is what marks it read. The answer already carries the new mark.
  auto opened = api("GET", "/messages/" + id, nullptr, resident, "1");
  ASSERT_EQ(opened.status, 200);
  EXPECT_EQ(opened.body["data"]["is_read"], true);
  EXPECT_EQ(unread(resident), resident_unread - 1);
  EXPECT_EQ(unread(admin), admin_unread);

  // Bulk marks pass over messages the caller may not see.
  const auto other = id_of(admin, "Infiltrație în apartamentul de dedesubt");
  const auto own = id_of(resident, "Apă caldă oprită joi");
  // Three ids are sent: one the resident cannot see, one of their own passed as text (id_of
  // returns strings), and one that does not exist. Only their own is counted, so marked is 1 and
  // the unread count drops by one more, to 5 - 2.
  auto bulk = api("POST", "/messages/bulk-read", {{"message_ids", {std::stoll(other), own, 999999}}}, resident, "1");
  ASSERT_EQ(bulk.status, 200) << bulk.body.dump();
  EXPECT_EQ(bulk.body["marked"], 1);
  EXPECT_EQ(unread(resident), resident_unread - 2);
  // The ids must be a JSON array. A comma-separated string and a missing field are both refused
  // with 422.
  EXPECT_EQ(api("POST", "/messages/bulk-read", {{"message_ids", "1,2"}}, resident, "1").status, 422);
  EXPECT_EQ(api("POST", "/messages/bulk-read", json::object(), resident, "1").status, 422);

  // Marks everything still unread: 5 minus the 2 already read, so marked is 3. The administrator's
  // count does not move.
  auto all = api("POST", "/messages/mark-all-read", json::object(), resident, "1");
  ASSERT_EQ(all.status, 200);
  EXPECT_EQ(all.body["marked"], resident_unread - 2);
  EXPECT_EQ(unread(resident), 0);
  EXPECT_EQ(unread(admin), admin_unread);
}

TEST_F(MessagesTest, WritersSendToEveryoneOneApartmentOrSeveral) {
  auto admin = sign_in("demo.admin");
  auto resident = sign_in("demo.locatar");
  const auto five = apartment_id(admin, "5");
  const auto seven = apartment_id(admin, "7");
  ASSERT_GT(five, 0);

  // The subject is trimmed from " Lift oprit " to "Lift oprit". A null target_id is accepted when
  // target_type is "all".
  auto to_all = api("POST", "/messages", {{"type", "maintenance"}, {"priority", "urgent"}, {"subject", " Lift oprit "}, {"body", "Luni\ndimineață."}, {"target_type", "all"}, {"target_id", nullptr}}, admin, "1");
  ASSERT_EQ(to_all.status, 201) << to_all.body.dump();
  EXPECT_EQ(to_all.body["data"]["priority"], "urgent");  // kept for the whole association too
  EXPECT_EQ(to_all.body["data"]["subject"], "Lift oprit");
  EXPECT_EQ(to_all.body["data"]["is_read"], true);       // the sender's own
  // Each recipient gets one new_announcement feed item. The sender gets none and sees their own
  // message as read.
  EXPECT_EQ(feed_items(resident, "new_announcement"), 1);
  EXPECT_EQ(feed_items(admin, "new_announcement"), 0);

  // This message goes to apartment 7 alone. The resident of apartment 5 must see neither the
  // message nor a feed item for it.
  ASSERT_EQ(api("POST", "/messages", {{"subject", "Pentru 7"}, {"body", "Doar ap. 7"}, {"target_type", "apartment"}, {"target_id", seven}}, admin, "1").status, 201);
  // The broadcast sends no type and comes back typed "announcement". It keeps the "apartments"
  // target, and recipients counts user accounts, not apartments.
  auto broadcast = api("POST", "/messages/broadcast", {{"subject", "Pentru 5 și 7"}, {"body", "Două apartamente"}, {"target_type", "apartments"}, {"apartment_ids", {five, seven}}, {"priority", "important"}, {"send_notification", true}}, admin, "1");
  ASSERT_EQ(broadcast.status, 201) << broadcast.body.dump();
  EXPECT_EQ(broadcast.body["data"]["type"], "announcement");
  EXPECT_EQ(broadcast.body["data"]["target_type"], "apartments");
  EXPECT_EQ(broadcast.body["recipients"], 1);  // only apartment 5 has an account
  EXPECT_EQ(feed_items(resident, "broadcast_message"), 1);

  auto mine = all_messages(resident);
  EXPECT_TRUE(by_subject(mine, "Lift oprit"));
  EXPECT_TRUE(by_subject(mine, "Pentru 5 și 7"));
  EXPECT_FALSE(by_subject(mine, "Pentru 7"));
  // The broadcast reaches the resident unread, unlike the sender's copy.
  EXPECT_EQ((*by_subject(mine, "Pentru 5 și 7"))["is_read"], false);
  EXPECT_EQ(feed_items(resident, "new_announcement"), 1);  // nothing for apartment 7's message
}

TEST_F(MessagesTest, RefusedMessagesStoreNothing) {
  auto admin = sign_in("demo.admin");
  // Apartment "1" of association 2 stands for an apartment outside association 1. The refusal
  // cases below need it to exist.
  const auto villa_apartment = apartment_id(admin, "1", "2");
  ASSERT_GT(villa_apartment, 0);
  // One refused request. An empty field means only the status is checked; otherwise the errors
  // object must name that field.
  struct Case {
    const char* name;
    const char* account;
    const char* path;
    json body;
    int status;
    const char* field;
  } cases[] = {
      {"treasurer", "demo.trezorier", "/messages", {{"subject", "S"}, {"body", "B"}}, 403, ""},
      {"resident", "demo.locatar", "/messages/broadcast", {{"subject", "S"}, {"body", "B"}, {"apartment_ids", {1}}}, 403, ""},
      {"no subject", "demo.admin", "/messages", {{"body", "B"}}, 422, "subject"},
      {"no body", "demo.admin", "/messages", {{"subject", "S"}, {"body", "  "}}, 422, "body"},
      {"unknown type", "demo.admin", "/messages", {{"subject", "S"}, {"body", "B"}, {"type", "direct"}}, 422, "type"},
      {"unknown priority", "demo.admin", "/messages", {{"subject", "S"}, {"body", "B"}, {"priority", "max"}}, 422, "priority"},
      {"one apartment, none chosen", "demo.admin", "/messages", {{"subject", "S"}, {"body", "B"}, {"target_type", "apartment"}}, 422, "target_id"},
      {"another association's apartment", "demo.admin", "/messages", {{"subject", "S"}, {"body", "B"}, {"target_type", "apartment"}, {"target_id", villa_apartment}}, 422, "target_id"},
      {"broadcast to nobody", "demo.admin", "/messages/broadcast", {{"subject", "S"}, {"body", "B"}, {"apartment_ids", json::array()}}, 422, "apartment_ids"},
      {"broadcast to another association", "demo.admin", "/messages/broadcast", {{"subject", "S"}, {"body", "B"}, {"apartment_ids", {villa_apartment}}}, 422, "apartment_ids"},
  };
  for (const auto& c : cases) {
    // Each case signs in with its own account, and every request goes to association 1.
    auto a = api("POST", c.path, c.body, sign_in(c.account), "1");
    EXPECT_EQ(a.status, c.status) << c.name << " " << a.body.dump();
    if (*c.field) {
      EXPECT_TRUE(a.body["errors"].contains(c.field)) << c.name << " " << a.body.dump();
    }
  }
  // The count is still 30, so none of the refused requests stored a message.
  EXPECT_EQ(all_messages(admin)["total"], 30);
  // Residents may not list apartments, while the accountant may. The demo has 41 apartments,
  // ordered so that number "1" on staircase A comes first.
  EXPECT_EQ(api("GET", "/messages/apartments-list", nullptr, sign_in("demo.locatar"), "1").status, 403);
  auto list = api("GET", "/messages/apartments-list", nullptr, sign_in("demo.contabil"), "1");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body["data"].size(), 41u);
  EXPECT_EQ(list.body["data"][0]["number"], "1");
  EXPECT_EQ(list.body["data"][0]["staircase_name"], "A");
}

TEST_F(MessagesTest, DirectConversationsKeepEachSidesReadMarks) {
  auto admin = sign_in("demo.admin");
  auto president = sign_in("demo.presedinte");
  auto resident = sign_in("demo.locatar");

  // The resident has one conversation, of kind "tenant", whose peer is the association with their
  // apartment 5 listed. It holds 3 messages, none unread.
  auto mine = conversations(resident);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["kind"], "tenant");
  EXPECT_EQ(mine[0]["peer"]["name"], "Asociația de Proprietari Bloc Demo");
  EXPECT_EQ(mine[0]["peer"]["apartments"], json::array({"5"}));
  EXPECT_EQ(mine[0]["unread_count"], 0);
  EXPECT_EQ(mine[0]["messages"].size(), 3u);

  auto admins = conversations(admin);
  ASSERT_EQ(admins.size(), 2u);
  // The latest message first: the president's, then the resident's.
  EXPECT_EQ(admins[0]["kind"], "user");
  EXPECT_EQ(admins[0]["peer"]["name"], "Maria Ionescu");
  EXPECT_EQ(admins[0]["peer"]["role"], "president");
  EXPECT_EQ(admins[1]["kind"], "apartment");
  EXPECT_EQ(admins[1]["peer"]["name"], "Munteanu Gabriel");
  // On the administrator's side, the apartment's conversation has one message unread.
  EXPECT_EQ(admins[1]["unread_count"], 1);
  EXPECT_EQ(admins[1]["last_preview"], "Mulțumesc! Voi fi acasă.");

  // The administrator reads the apartment's conversation; the president, who also answers for the
  // association, still has it unread.
  json ids = json::array();
  // Collects the unread ids from the administrator's view and marks them. Exactly one is marked,
  // which matches the unread_count above.
  for (const auto& m : admins[1]["messages"])
    if (!m["is_read"].get<bool>()) ids.push_back(m["id"]);
  ASSERT_EQ(api("POST", "/messages/bulk-read", {{"message_ids", ids}}, admin, "1").body["marked"], 1);
  EXPECT_EQ(conversations(admin)[1]["unread_count"], 0);
  // The president also answers for the association, yet still sees the apartment conversation as
  // unread. Read marks are kept per user, not per side.
  auto presidents = conversations(president);
  auto apartment = std::find_if(presidents.begin(), presidents.end(), [](const json& c) { return c["kind"] == "apartment"; });
  ASSERT_NE(apartment, presidents.end());
  EXPECT_EQ((*apartment)["unread_count"], 1);
  // The treasurer does not answer for the association.
  EXPECT_EQ(conversations(sign_in("demo.trezorier")).size(), 0u);

  // A reply to the last message lands in the same conversation, for both sides.
  auto last = admins[1]["messages"].back()["id"];
  // After the reply, the resident's conversation has 4 messages, and the new one is unread and
  // signed by the administrator.
  auto reply = api("POST", "/messages/reply", {{"parent_id", last}, {"message", "Perfect, vă așteptăm."}}, admin, "1");
  ASSERT_EQ(reply.status, 201) << reply.body.dump();
  mine = conversations(resident);
  EXPECT_EQ(mine[0]["messages"].size(), 4u);
  EXPECT_EQ(mine[0]["unread_count"], 1);
  EXPECT_EQ(mine[0]["messages"].back()["sent_by"]["name"], "Andrei Popescu");
  // A resident's reply is addressed to the association as a whole. That moves the apartment
  // conversation to the top of the administrator's list, with one unread message.
  auto answered = api("POST", "/messages/reply", {{"parent_id", mine[0]["messages"].back()["id"]}, {"message", "Mulțumesc."}}, resident, "1");
  ASSERT_EQ(answered.status, 201);
  EXPECT_EQ(answered.body["data"]["target_type"], "association");
  EXPECT_EQ(conversations(admin)[0]["kind"], "apartment");  // now the latest
  EXPECT_EQ(conversations(admin)[0]["unread_count"], 1);

  // A conversation the caller is not part of is not reached.
  auto with_president = admins[0]["messages"][0]["id"];
  EXPECT_EQ(api("POST", "/messages/reply", {{"parent_id", with_president}, {"message", "Intrus"}}, resident, "1").status, 404);
  EXPECT_EQ(api("GET", "/messages/" + std::to_string(with_president.get<std::int64_t>()), nullptr, resident, "1").status, 404);
  auto detail = api("GET", "/messages/" + std::to_string(with_president.get<std::int64_t>()), nullptr, admin, "1");
  ASSERT_EQ(detail.status, 200);
  EXPECT_EQ(detail.body["data"]["thread"].size(), 3u);
}

TEST_F(MessagesTest, NewDirectMessagesGoWhereTheContactSays) {
  auto admin = sign_in("demo.admin");
  auto resident = sign_in("demo.locatar");
  // A resident's only contact is the association, of kind "tenant".
  auto contacts = api("GET", "/messages/direct-contacts", nullptr, resident, "1").body["data"];
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0]["kind"], "tenant");

  auto admin_contacts = api("GET", "/messages/direct-contacts", nullptr, admin, "1").body["data"];
  // Both stay 0 if the contact list lacks them, which the later replies and cases would then
  // reveal.
  std::int64_t treasurer = 0, seven = 0;
  int users = 0, apartments = 0;
  for (const auto& c : admin_contacts) {
    if (c["kind"] == "user") ++users;
    if (c["kind"] == "apartment") ++apartments;
    if (c["name"] == "Radu Stan") treasurer = c["id"];
    // An apartment contact lists its apartment numbers, and the first one names it.
    if (c["kind"] == "apartment" && c["apartments"][0] == "7") seven = c["id"];
    EXPECT_NE(c["name"], "Andrei Popescu");  // never oneself
  }
  // One contact per apartment, 41 as in the apartments-list, and at least 9 fellow users.
  EXPECT_EQ(apartments, 41);
  EXPECT_GE(users, 9);
  // The treasurer does not answer for the association, so all their contacts are users.
  auto treasurer_contacts = api("GET", "/messages/direct-contacts", nullptr, sign_in("demo.trezorier"), "1");
  for (const auto& c : treasurer_contacts.body["data"])
    EXPECT_EQ(c["kind"], "user");

  // To the association, from the resident: the writers see it under apartment 5.
  auto to_association = api("POST", "/messages/reply", {{"message", "Bună ziua, o întrebare."}, {"subject", "Întrebare"}}, resident, "1");
  ASSERT_EQ(to_association.status, 201) << to_association.body.dump();
  EXPECT_EQ(conversations(admin)[0]["peer"]["apartments"], json::array({"5"}));
  EXPECT_EQ(conversations(admin)[0]["last_preview"], "Bună ziua, o întrebare.");

  // Staff start a conversation with exactly one of to_user_id or to_apartment_id.
  ASSERT_EQ(api("POST", "/messages/reply", {{"message", "Salut"}, {"to_user_id", treasurer}}, admin, "1").status, 201);
  ASSERT_EQ(api("POST", "/messages/reply", {{"message", "Pentru ap. 7"}, {"to_apartment_id", seven}}, admin, "1").status, 201);
  // The treasurer's newest conversation shows the administrator as peer. The resident still has a
  // single conversation.
  EXPECT_EQ(conversations(sign_in("demo.trezorier"))[0]["peer"]["name"], "Andrei Popescu");
  EXPECT_EQ(conversations(resident).size(), 1u);  // apartment 7's conversation is not theirs

  // The administrator's own user id, read without an association header, for the "oneself" case.
  const std::int64_t me = api("GET", "/me", nullptr, admin).body["user"]["id"];
  // Each refused reply, all sent to association 1. Staff mistakes give 422, and a resident writing
  // to anyone but the association gives 403.
  struct Case {
    const char* name;
    std::string token;
    json body;
    int status;
  } cases[] = {
      {"no text", admin, {{"to_user_id", treasurer}}, 422},
      {"no recipient from the staff", admin, {{"message", "?"}}, 422},
      {"two recipients", admin, {{"message", "?"}, {"to_user_id", treasurer}, {"to_apartment_id", seven}}, 422},
      {"oneself", admin, {{"message", "?"}, {"to_user_id", me}}, 422},
      {"a resident to a member", resident, {{"message", "?"}, {"to_user_id", treasurer}}, 403},
      {"a resident to an apartment", resident, {{"message", "?"}, {"to_apartment_id", seven}}, 403},
      {"an apartment of another association", admin, {{"message", "?"}, {"to_apartment_id", 999999}}, 422},
  };
  for (const auto& c : cases) EXPECT_EQ(api("POST", "/messages/reply", c.body, c.token, "1").status, c.status) << c.name;
}

}  // namespace
}  // namespace dv::test
