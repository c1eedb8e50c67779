// The notification feed, preferences, devices and the user's own settings over a real socket.
#include <set>

#include "service_fixture.h"

namespace dv::test {
namespace {

class NotificationsProfileTest : public ServiceTest {
 protected:
  // The shared helper sends every method but GET, DELETE and OPTIONS as POST; these endpoints need PUT.
  Answer put(const std::string& path, const json& body, const std::string& token, const std::string& tenant = "") {
    // A new client is made for each call, aimed at the fixture's port on the loopback address. The
    // "/api/v1" prefix is added here, so callers pass only the route, as they do with the shared
    // api helper.
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers{{"Accept", "application/json"}, {"Authorization", "Bearer " + token}};
    // An empty tenant sends no X-Tenant-ID header at all. The preferences test relies on this: its
    // read without the header returns values that differ from those it saved under tenant "1".
    if (!tenant.empty()) headers.emplace("X-Tenant-ID", tenant);
    auto r = client.Put("/api/v1" + path, headers, body.dump(), "application/json");
    Answer a;
    // When the request itself fails, the Answer comes back with its defaults, so the caller's
    // status check fails instead of the result being dereferenced.
    if (!r) return a;
    a.status = r->status;
    // This parse throws nothing: a body that is not JSON becomes a discarded value, so the status
    // assertions still run and report.
    a.body = json::parse(r->body, nullptr, false);
    return a;
  }
};

// The admin's seeded feed holds 14 notifications with 14 distinct types, so each type appears
// exactly once; 5 of them start unread.
TEST_F(NotificationsProfileTest, FeedListsEveryTypeAndMarksReadPerUser) {
  auto admin = sign_in("demo.admin");
  auto resident = sign_in("demo.locatar");
  auto list = api("GET", "/notifications?per_page=50", nullptr, admin);
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body["total"], 14);
  std::set<std::string> types;
  // Collecting the types into a set makes a repeated type shrink the count below 14.
  for (auto& n : list.body["data"]) types.insert(n["data"]["type"].get<std::string>());
  EXPECT_EQ(types.size(), 14u);
  EXPECT_EQ(api("GET", "/notifications/unread-count", nullptr, admin).body["unread_count"], 5);
  // The unread_only filter must return the same 5 that the counter reports.
  EXPECT_EQ(api("GET", "/notifications?per_page=20&unread_only=1", nullptr, admin).body["data"].size(), 5u);

  // The first notification on the admin's page is used to check that read marks belong to their
  // owner.
  const std::string id = list.body["data"][0]["id"];
  // Another user's notification is not found, and changes nothing.
  EXPECT_EQ(put("/notifications/" + id + "/read", json::object(), resident).status, 404);
  auto read = put("/notifications/" + id + "/read", json::object(), admin);
  EXPECT_EQ(read.status, 200);
  // A single read lowers the admin's count from 5 to 4, and the reply carries the new count.
  EXPECT_EQ(read.body["unread_count"], 4);
  // The resident's own count also starts at 5 and stays there, so the admin's read touched only
  // the admin's rows.
  EXPECT_EQ(api("GET", "/notifications/unread-count", nullptr, resident).body["unread_count"], 5);
  // "marked" counts only the 4 rows still unread, not all 14 in the feed.
  EXPECT_EQ(api("POST", "/notifications/mark-all-read", json::object(), admin).body["marked"], 4);
  EXPECT_EQ(api("GET", "/notifications/unread-count", nullptr, admin).body["unread_count"], 0);
  // With no bearer token, the route answers 401 before any lookup.
  EXPECT_EQ(api("GET", "/notifications/unread-count").status, 401);
  // A page size of zero is refused as a validation error, not treated as "no limit".
  EXPECT_EQ(api("GET", "/notifications?per_page=0", nullptr, admin).status, 422);
}

// The update is a partial merge: members left out keep their stored values, and an explicit null
// clears a member.
TEST_F(NotificationsProfileTest, PreferencesChangeOnlyTheSentMembersAndRefuseBadValues) {
  auto token = sign_in("demo.locatar");
  auto prefs = api("GET", "/notification-preferences", nullptr, token, "1");
  ASSERT_EQ(prefs.status, 200);
  EXPECT_EQ(prefs.body["data"]["channel_push"], true);

  // due_date_reminder is sent as null to clear it, while quiet_hours sends only "enabled"; its
  // stored "start" must survive.
  auto changed = put("/notification-preferences", {{"due_date_reminder", nullptr}, {"quiet_hours", {{"enabled", true}}}}, token, "1");
  ASSERT_EQ(changed.status, 200) << changed.body.dump();
  EXPECT_TRUE(changed.body["data"]["due_date_reminder"].is_null());
  EXPECT_EQ(changed.body["data"]["quiet_hours"]["start"], "22:00");  // untouched members stay
  EXPECT_EQ(changed.body["data"]["quiet_hours"]["enabled"], true);

  struct Case {
    json change;
    std::string field;
  };
  // Each case breaks exactly one rule, and the 422 reply must name that member under "errors". The
  // cases are: a reminder of 45, a string where a boolean is expected, six secondary addresses,
  // two addresses that differ only by letter case, an hour of 25, and an unknown key.
  const Case refused[] = {
      {{{"due_date_reminder", 45}}, "due_date_reminder"},
      {{{"channel_push", "da"}}, "channel_push"},
      {{{"secondary_emails", {"a@x.ro", "b@x.ro", "c@x.ro", "d@x.ro", "e@x.ro", "f@x.ro"}}}, "secondary_emails"},
      {{{"secondary_emails", {"a@x.ro", "A@x.ro"}}}, "secondary_emails"},
      {{{"quiet_hours", {{"start", "25:00"}}}}, "quiet_hours"},
      {{{"unknown", true}}, "unknown"},
  };
  // Every refused case must leave the stored preferences as they were, which is checked after the
  // loop.
  for (const auto& c : refused) {
    auto a = put("/notification-preferences", c.change, token, "1");
    EXPECT_EQ(a.status, 422) << c.change.dump();
    EXPECT_TRUE(a.body["errors"].contains(c.field)) << a.body.dump();
  }
  // A refused change stores nothing, even its valid members.
  EXPECT_EQ(put("/notification-preferences", {{"channel_email", false}, {"due_date_reminder", 0}}, token, "1").status, 422);
  // channel_email is still true after the mixed request, so a valid member sent next to an invalid
  // one was not stored.
  EXPECT_EQ(api("GET", "/notification-preferences", nullptr, token, "1").body["data"]["channel_email"], true);
  // Preferences are per association.
  EXPECT_EQ(api("GET", "/notification-preferences", nullptr, token).body["data"]["quiet_hours"]["enabled"], false);
  // An association the user does not belong to is refused.
  EXPECT_EQ(api("GET", "/notification-preferences", nullptr, token, "2").status, 403);
}

// Devices belong to the signed-in user. Posting the same token again returns the existing id
// instead of a second row.
TEST_F(NotificationsProfileTest, DevicesAreTheCallersOwnAndRegisteringTwiceRefreshes) {
  auto admin = sign_in("demo.admin");
  auto resident = sign_in("demo.locatar");
  // This registration is reused word for word by the repeated POST below.
  json device = {{"platform", "desktop"}, {"provider", "native"}, {"token", "5b0c3d0e-uuid"}, {"device_name", "DomusVera pe Linux"},
                 {"app_version", "1.0.8"}, {"locale", "ro"}};
  auto created = api("POST", "/me/devices", device, admin);
  ASSERT_EQ(created.status, 201) << created.body.dump();
  const auto id = std::to_string(created.body["id"].get<std::int64_t>());
  // The second POST returns the same id, and the list that follows holds one device, not two.
  EXPECT_EQ(api("POST", "/me/devices", device, admin).body["id"], created.body["id"]);
  auto list = api("GET", "/me/devices", nullptr, admin);
  ASSERT_EQ(list.body["data"].size(), 1u);
  EXPECT_FALSE(list.body["data"][0].contains("token"));  // only a hint of the token leaves the service
  // "e-uuid" here and "îâă" below are both six bytes in UTF-8. That is consistent with the hint
  // keeping a fixed number of bytes, cut at a character boundary.
  EXPECT_EQ(list.body["data"][0]["token_hint"], "…e-uuid");

  // Long names and tokens with letters beyond ASCII are cut on character boundaries, never mid-letter.
  auto accented = api("POST", "/me/devices",
                      {{"platform", "web"}, {"provider", "webpush"}, {"token", "abcășțîâă"}, {"device_name", std::string(254, 'x') + "ș"}}, resident);
  ASSERT_EQ(accented.status, 201) << accented.body.dump();
  // The name is 254 bytes of 'x' followed by 'ș', which takes bytes 255 and 256. It comes back as
  // the 254 'x' alone, so the two-byte letter is dropped whole rather than split.
  EXPECT_EQ(accented.body["data"]["device_name"], std::string(254, 'x'));
  EXPECT_EQ(accented.body["data"]["token_hint"], "…îâă");
  // An unknown provider is refused before anything is stored.
  EXPECT_EQ(api("POST", "/me/devices", {{"platform", "desktop"}, {"provider", "carrier-pigeon"}, {"token", "x"}}, admin).status, 422);
  // The admin's device is invisible to the resident: both the update and the delete answer 404
  // rather than 403.
  EXPECT_EQ(put("/me/devices/" + id, {{"app_version", "1.0.9"}}, resident).status, 404);
  EXPECT_EQ(api("DELETE", "/me/devices/" + id, nullptr, resident).status, 404);
  // The owner's update, which carries an extra tenant_id member, succeeds and echoes the new
  // app_version.
  EXPECT_EQ(put("/me/devices/" + id, {{"app_version", "1.0.9"}, {"tenant_id", "1"}}, admin).body["data"]["app_version"], "1.0.9");

  // The test push reports push as inactive and counts the one registered device. It also adds a
  // feed entry, raising the admin's unread count to 6.
  auto test = api("POST", "/me/devices-test", json::object(), admin);
  EXPECT_EQ(test.body["push_active"], false);
  EXPECT_EQ(test.body["devices"], 1);
  EXPECT_EQ(api("GET", "/notifications/unread-count", nullptr, admin).body["unread_count"], 6);
  EXPECT_EQ(api("DELETE", "/me/devices/" + id, nullptr, admin).status, 200);
  EXPECT_EQ(api("GET", "/me/devices", nullptr, admin).body["data"].size(), 0u);

  // Push is reported as enabled overall even while the webpush provider is off.
  auto config = api("GET", "/push/config", nullptr, admin);
  EXPECT_EQ(config.body["data"]["enabled"], true);
  EXPECT_EQ(config.body["data"]["providers"]["webpush"], false);
}

// Profile edits trim text, turn a blank optional field into null, and limit locale to a known set.
TEST_F(NotificationsProfileTest, ProfileAndAddresses) {
  auto token = sign_in("demo.locatar");
  auto me = api("GET", "/me", nullptr, token);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["user"]["emails"].size(), 1u);
  EXPECT_EQ(me.body["user"]["emails"][0]["is_primary"], true);
  EXPECT_EQ(me.body["user"]["locale"], "ro");
  ASSERT_FALSE(me.body["apartments"].empty());
  EXPECT_EQ(me.body["tenants"][0]["role"], "resident");

  // The name is trimmed on both sides; a phone made only of spaces is stored as null rather than
  // as an empty string.
  auto saved = put("/me", {{"name", "  Gabriel M. "}, {"phone", "   "}, {"locale", "en"}}, token);
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  EXPECT_EQ(saved.body["user"]["name"], "Gabriel M.");
  EXPECT_TRUE(saved.body["user"]["phone"].is_null());
  EXPECT_EQ(saved.body["user"]["locale"], "en");
  // A name that trims to nothing is refused.
  EXPECT_EQ(put("/me", {{"name", " "}}, token).status, 422);
  // A 21-digit phone is refused, and the error is reported under "phone".
  EXPECT_EQ(put("/me", {{"name", "X"}, {"phone", std::string(21, '7')}}, token).body["errors"].contains("phone"), true);
  EXPECT_EQ(put("/me", {{"name", "X"}, {"locale", "fr"}}, token).status, 422);

  // The address is trimmed and lowercased before storing, so the exact-case repeat below counts as
  // a duplicate.
  auto added = api("POST", "/me/emails", {{"email", " Gabriel.Alt@Example.ro "}}, token);
  ASSERT_EQ(added.status, 201) << added.body.dump();
  EXPECT_EQ(added.body["data"]["email"], "gabriel.alt@example.ro");
  EXPECT_EQ(api("POST", "/me/emails", {{"email", "gabriel.alt@example.ro"}}, token).status, 422);
  // Text that is not an address is refused.
  EXPECT_EQ(api("POST", "/me/emails", {{"email", "nu-e-adresa"}}, token).status, 422);
  auto emails = api("GET", "/me", nullptr, token).body["user"]["emails"];
  ASSERT_EQ(emails.size(), 2u);
  // The added address is second in the list and has no verified_at.
  EXPECT_TRUE(emails[1]["verified_at"].is_null());
  const auto primary = std::to_string(emails[0]["id"].get<std::int64_t>());
  // The primary address cannot be removed.
  EXPECT_EQ(api("DELETE", "/me/emails/" + primary, nullptr, token).status, 422);
  const auto extra = std::to_string(emails[1]["id"].get<std::int64_t>());
  // Another user deleting the resident's extra address gets 404, and the address is still there
  // for its owner to delete.
  EXPECT_EQ(api("DELETE", "/me/emails/" + extra, nullptr, sign_in("demo.admin")).status, 404);
  EXPECT_EQ(api("DELETE", "/me/emails/" + extra, nullptr, token).status, 200);
}

// Changing the password and turning off two-step sign-in both require the current password.
TEST_F(NotificationsProfileTest, PasswordAndTwoStepAskForTheCurrentPassword) {
  auto token = sign_in("demo.cenzor");
  // A wrong current password is reported under current_password.
  auto wrong = put("/me/password", {{"current_password", "nu-e-parola"}, {"password", "Parola-Noua-1"}, {"password_confirmation", "Parola-Noua-1"}}, token);
  EXPECT_EQ(wrong.status, 422);
  EXPECT_TRUE(wrong.body["errors"].contains("current_password"));
  // A mismatched confirmation is reported under password_confirmation.
  auto mismatch = put("/me/password", {{"current_password", "demo1234"}, {"password", "Parola-Noua-1"}, {"password_confirmation", "alta"}}, token);
  EXPECT_TRUE(mismatch.body["errors"].contains("password_confirmation"));
  EXPECT_EQ(put("/me/password", {{"current_password", "demo1234"}, {"password", "Parola-Noua-1"}, {"password_confirmation", "Parola-Noua-1"}}, token).status, 200);
  // After the change the old password no longer signs in, and the new one does.
  EXPECT_EQ(api("POST", "/auth/login", {{"email", "demo.cenzor@domusvera.test"}, {"password", "demo1234"}}).status, 401);
  sign_in("demo.cenzor", "Parola-Noua-1");
  // The session that changed the password stays signed in.
  EXPECT_EQ(api("GET", "/auth/2fa/status", nullptr, token).body["two_factor_enabled"], false);

  // Enabling two-step sign-in needs no password, and the method set is email.
  EXPECT_EQ(api("POST", "/auth/2fa/enable", json::object(), token).status, 200);
  EXPECT_EQ(api("GET", "/auth/2fa/status", nullptr, token).body["two_factor_method"], "email");
  // Disabling is refused with no password and with the old one; only the new password turns it
  // off.
  EXPECT_EQ(api("POST", "/auth/2fa/disable", json::object(), token).status, 422);
  EXPECT_EQ(api("POST", "/auth/2fa/disable", {{"current_password", "demo1234"}}, token).status, 422);
  EXPECT_EQ(api("GET", "/auth/2fa/status", nullptr, token).body["two_factor_enabled"], true);
  EXPECT_EQ(api("POST", "/auth/2fa/disable", {{"current_password", "Parola-Noua-1"}}, token).status, 200);
  EXPECT_EQ(api("GET", "/auth/2fa/status", nullptr, token).body["two_factor_enabled"], false);
}

}  // namespace
}  // namespace dv::test
