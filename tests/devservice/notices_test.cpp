// The notice board over a real socket: what each role sees and may write, the checks of a new
// notice, withdrawal, and the feed items a notice puts in the members' notifications.
#include "service_fixture.h"

namespace dv::test {
namespace {

class NoticesTest : public ServiceTest {
 protected:
  // The tenant defaults to association "1". The status check runs inside the helper, so every
  // caller gets it.
  json notices(const std::string& token, const std::string& tenant = "1") {
    auto a = api("GET", "/notices?per_page=100", nullptr, token, tenant);
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body;
  }
  // The notice_published items of a user's feed.
  int notice_items(const std::string& token) {
    // The feed request sends no tenant header, and items carry their tenant in their data.
    auto feed = api("GET", "/notifications?per_page=100", nullptr, token);
    int n = 0;
    for (const auto& item : feed.body["data"])
      if (item["type"] == "notice_published" && item["data"].contains("notice_id")) ++n;
    return n;
  }
  // Title and content are the only fields a valid notice needs.
  static json notice(const std::string& title) { return {{"title", title}, {"content", "Textul anunțului."}}; }
};

TEST_F(NoticesTest, StaffSeeTheWholeBoardResidentsOnlyWhatHangsToday) {
  auto admin = sign_in("demo.admin");
  auto board = notices(admin);
  // Staff see all twelve seeded notices, including scheduled and expired ones.
  EXPECT_EQ(board["total"], 12);
  // Newest publication first: the scheduled notice leads.
  EXPECT_EQ(board["data"][0]["title"], "Verificarea instalației de gaz");
  EXPECT_EQ(board["data"][0]["status"], "scheduled");
  int pinned = 0, expired = 0;
  for (const auto& n : board["data"]) {
    pinned += n["is_pinned"].get<bool>();
    expired += n["status"] == "expired";
    EXPECT_FALSE(n["author"]["name"].get<std::string>().empty());
  }
  EXPECT_EQ(pinned, 1);
  // Residents should see 12 − 2 expired − 1 scheduled = 9.
  EXPECT_EQ(expired, 2);

  auto resident = notices(sign_in("demo.locatar"));
  EXPECT_EQ(resident["total"], 9);
  for (const auto& n : resident["data"]) EXPECT_EQ(n["status"], "active") << n["title"];
  // The scheduled notice hangs from the start of its day.
  ASSERT_EQ(request("POST", "/__test/clock", {{"now", "2026-03-19T08:00:00+02:00"}}).status, 200);
  // Once the clock reaches the scheduled notice's day, it counts as active for residents: 10.
  EXPECT_EQ(notices(sign_in("demo.locatar"))["total"], 10);
}

TEST_F(NoticesTest, OnlyTheWritingRolesPublishAndWithdraw) {
  struct Case {
    const char* account;
    // 201 marks a role that may publish, and 403 one that may not.
    int status;
  } cases[] = {{"demo.admin", 201},  {"demo.presedinte", 201}, {"demo.vicepresedinte", 201}, {"demo.secretar", 201},
               {"demo.comitet", 201}, {"demo.trezorier", 403}, {"demo.cenzor", 403},         {"demo.contabil", 403},
               {"demo.locatar", 403}};
  auto admin = sign_in("demo.admin");
  for (const auto& c : cases) {
    auto token = sign_in(c.account);
    auto created = api("POST", "/notices", notice(std::string("De la ") + c.account), token, "1");
    EXPECT_EQ(created.status, c.status) << c.account;
    // Withdrawing a notice someone else published follows the same rule.
    auto other = api("POST", "/notices", notice("De retras"), admin, "1");
    ASSERT_EQ(other.status, 201);
    const auto id = std::to_string(other.body["data"]["id"].get<std::int64_t>());
    EXPECT_EQ(api("DELETE", "/notices/" + id, nullptr, token, "1").status, c.status == 201 ? 200 : 403) << c.account;
  }
  // A write without the tenant header is refused with 422.
  EXPECT_EQ(api("POST", "/notices", notice("Fără asociație"), admin).status, 422);
}

TEST_F(NoticesTest, ARefusedNoticeStoresNothing) {
  auto admin = sign_in("demo.admin");
  struct Case {
    const char* name;
    json body;
    const char* field;
    const char* message;
  } cases[] = {
      {"blank title", {{"title", "   "}, {"content", "Text"}}, "title", "Scrie un titlu."},
      {"no content", {{"title", "Titlu"}}, "content", "Scrie textul anunțului."},
      {"title too long", {{"title", std::string(256, 'a')}, {"content", "Text"}}, "title", "Textul poate avea cel mult 255 de caractere."},
      {"expiry on the publication day", {{"title", "T"}, {"content", "C"}, {"published_at", "2026-03-18"}, {"expires_at", "2026-03-18T23:59:59"}}, "expires_at", "Data expirării trebuie să fie după data publicării."},
      {"expiry in the past", {{"title", "T"}, {"content", "C"}, {"expires_at", "2026-03-01T23:59:59"}}, "expires_at", "Data expirării trebuie să fie după data publicării."},
      {"unreadable date", {{"title", "T"}, {"content", "C"}, {"published_at", "16.03.2026"}}, "published_at", "Data publicării nu este validă."},
      {"control characters in the title", {{"title", "a\nb"}, {"content", "C"}}, "title", "Textul trebuie să fie pe un singur rând, fără caractere de control."},
      {"pinned as a number", {{"title", "T"}, {"content", "C"}, {"is_pinned", 7}}, "is_pinned", "Câmpul „is_pinned” trebuie să fie adevărat sau fals."},
  };
  for (const auto& c : cases) {
    auto a = api("POST", "/notices", c.body, admin, "1");
    EXPECT_EQ(a.status, 422) << c.name;
    EXPECT_EQ(a.body["errors"][c.field][0], c.message) << c.name << " " << a.body.dump();
  }
  // The board still totals twelve, so no refused case was stored.
  EXPECT_EQ(notices(admin)["total"], 12);
}

TEST_F(NoticesTest, DatesFollowRomanianTimeAndAWithdrawnNoticeIsGoneForEveryone) {
  auto admin = sign_in("demo.admin");
  auto today = api("POST", "/notices", {{"title", "Azi"}, {"content", "Text\npe două rânduri"}, {"is_pinned", true}}, admin, "1");
  ASSERT_EQ(today.status, 201) << today.body.dump();
  // Without published_at, publication is the service clock's current time with the Romanian
  // offset.
  EXPECT_EQ(today.body["data"]["published_at"], "2026-03-16T10:00:00+02:00");
  EXPECT_EQ(today.body["data"]["expires_at"], nullptr);
  EXPECT_EQ(today.body["data"]["is_pinned"], true);
  EXPECT_EQ(today.body["data"]["author"]["name"], "Andrei Popescu");
  // Content may span lines, unlike the title.
  EXPECT_EQ(today.body["data"]["content"], "Text\npe două rânduri");

  auto tomorrow = api("POST", "/notices", {{"title", "Mâine"}, {"content", "C"}, {"published_at", "2026-03-17"}, {"expires_at", "2026-04-02T23:59:59"}}, admin, "1");
  ASSERT_EQ(tomorrow.status, 201) << tomorrow.body.dump();
  EXPECT_EQ(tomorrow.body["data"]["status"], "scheduled");
  // A date-only published_at means the start of that local day.
  EXPECT_EQ(tomorrow.body["data"]["published_at"], "2026-03-17T00:00:00+02:00");
  EXPECT_EQ(tomorrow.body["data"]["expires_at"], "2026-04-02T23:59:59+03:00");  // summer time by then

  const auto id = std::to_string(today.body["data"]["id"].get<std::int64_t>());
  auto resident = sign_in("demo.locatar");
  EXPECT_EQ(notices(resident)["data"][0]["title"], "Azi");
  EXPECT_EQ(api("DELETE", "/notices/" + id, nullptr, admin, "1").status, 200);
  // A second withdrawal answers 404.
  EXPECT_EQ(api("DELETE", "/notices/" + id, nullptr, admin, "1").status, 404);
  EXPECT_NE(notices(resident)["data"][0]["title"], "Azi");
  // Twelve seeded notices plus "Mâine" make 13, since "Azi" is gone.
  EXPECT_EQ(notices(admin)["total"], 13);
  // A notice of another association is not reached through this one.
  auto villa = api("POST", "/notices", notice("Vila"), admin, "2");
  ASSERT_EQ(villa.status, 201);
  const auto villa_id = std::to_string(villa.body["data"]["id"].get<std::int64_t>());
  // The notice belongs to association "2", so through "1" it is not found.
  EXPECT_EQ(api("DELETE", "/notices/" + villa_id, nullptr, admin, "1").status, 404);
  // Association "2" holds only this notice.
  EXPECT_EQ(notices(admin, "2")["total"], 1);
}

TEST_F(NoticesTest, ANotifyingNoticeReachesTheMembersWhoWantIt) {
  auto admin = sign_in("demo.admin");
  auto resident = sign_in("demo.locatar");
  auto president = sign_in("demo.presedinte");
  // The president has turned announcements off in this association.
  httplib::Client client("127.0.0.1", port);
  // The preference is per association, set through the tenant header.
  auto off = client.Put("/api/v1/notification-preferences",
                        {{"Authorization", "Bearer " + president}, {"X-Tenant-ID", "1"}},
                        json{{"new_announcements", false}}.dump(), "application/json");
  ASSERT_TRUE(off);
  ASSERT_EQ(off->status, 200);

  ASSERT_EQ(api("POST", "/notices", {{"title", "Fără notificare"}, {"content", "C"}, {"notify", false}}, admin, "1").status, 201);
  // With notify false, nothing reaches the feed.
  EXPECT_EQ(notice_items(resident), 0);
  ASSERT_EQ(api("POST", "/notices", {{"title", "Cu notificare"}, {"content", "C"}, {"notify", true}}, admin, "1").status, 201);
  EXPECT_EQ(notice_items(resident), 1);
  EXPECT_EQ(notice_items(admin), 1);
  // The author's feed gets the item too, but the president turned announcements off.
  EXPECT_EQ(notice_items(president), 0);
  auto feed = api("GET", "/notifications?per_page=1", nullptr, resident);
  EXPECT_EQ(feed.body["data"][0]["data"]["message"], "Cu notificare");
  // The item's message is the notice title, and tenant_id is sent as a string.
  EXPECT_EQ(feed.body["data"][0]["data"]["tenant_id"], "1");

  // A scheduled notice is announced when its day comes, once, even when many read the feed.
  ASSERT_EQ(api("POST", "/notices", {{"title", "Programat"}, {"content", "C"}, {"notify", true}, {"published_at", "2026-03-18"}}, admin, "1").status, 201);
  // A scheduled notice announces nothing before its day.
  EXPECT_EQ(notice_items(resident), 1);
  ASSERT_EQ(request("POST", "/__test/clock", {{"now", "2026-03-18T07:00:00+02:00"}}).status, 200);
  EXPECT_EQ(api("GET", "/notifications/unread-count", nullptr, admin).status, 200);
  EXPECT_EQ(notice_items(resident), 2);
  // Reading the feed twice leaves one item: the announcement is made only once.
  EXPECT_EQ(notice_items(resident), 2);
  EXPECT_EQ(notice_items(president), 0);
  // A scheduled notice withdrawn before its day announces nothing.
  auto later = api("POST", "/notices", {{"title", "Retras"}, {"content", "C"}, {"notify", true}, {"published_at", "2026-03-20"}}, admin, "1");
  ASSERT_EQ(later.status, 201);
  ASSERT_EQ(api("DELETE", "/notices/" + std::to_string(later.body["data"]["id"].get<std::int64_t>()), nullptr, admin, "1").status, 200);
  ASSERT_EQ(request("POST", "/__test/clock", {{"now", "2026-03-21T07:00:00+02:00"}}).status, 200);
  // Withdrawn before its day, the notice adds nothing after that day passes.
  EXPECT_EQ(notice_items(resident), 2);
}

}  // namespace
}  // namespace dv::test
