// Accounts over a real socket: sign-in with and without the second step, tokens, registration,
// password reset with the fixed clock, invitations, consent and sign-out.
#include <regex>

#include "service_fixture.h"

namespace dv::test {
namespace {

using AccountsTest = ServiceTest;

std::string token_of_link(const std::string& link, const std::string& prefix) {
  std::smatch m;
  std::regex re(prefix + "([A-Za-z0-9_.~|-]+)");
  return std::regex_search(link, m, re) ? m[1].str() : "";
}

TEST_F(AccountsTest, RefusesCallsWithoutAValidToken) {
  struct Case {
    const char* name;
    httplib::Headers headers;
  } cases[] = {{"no header", {}},
               {"unknown token", {{"Authorization", "Bearer nu-exista-acest-token-1234567890"}}},
               {"not a bearer", {{"Authorization", "Basic ZGVtbzpkZW1v"}}},
               {"empty bearer", {{"Authorization", "Bearer "}}}};
  for (const auto& c : cases) {
    for (auto path : {"/me", "/tenants/mine", "/me/permissions", "/apartments", "/resident/sections"}) {
      auto a = request("GET", std::string("/api/v1") + path, nullptr, "", "1", c.headers);
      EXPECT_EQ(a.status, 401) << c.name << " " << path;
      EXPECT_TRUE(a.body.is_object() && a.body["message"].is_string()) << c.name << " " << path;
    }
  }
}

TEST_F(AccountsTest, SignsInAndOutWithAPassword) {
  auto a = api("POST", "/auth/login",
               {{"email", " Demo.Admin@domusvera.test "}, {"password", "demo1234"}, {"device_name", "desktop"}});
  ASSERT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(a.body["requires_2fa"], false);
  EXPECT_EQ(a.body["user"]["email"], "demo.admin@domusvera.test");
  EXPECT_EQ(a.body["user"]["privacy_accepted"], true);
  EXPECT_EQ(a.body["user"]["is_platform_admin"], false);
  std::string token = a.body["token"];

  auto me = api("GET", "/me", nullptr, token);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.body["user"]["name"], "Andrei Popescu");
  EXPECT_EQ(me.body["user"]["created_at"], kNow);  // Romanian local time with its offset

  EXPECT_EQ(api("POST", "/logout", json::object(), token).status, 200);
  EXPECT_EQ(api("GET", "/me", nullptr, token).status, 401);

  // The token is stored only as a hash.
  auto st = service->db().prepare("SELECT COUNT(*) FROM api_tokens WHERE token_hash = ?");
  st.bind(1, token);
  st.step();
  EXPECT_EQ(st.integer(0), 0);
}

TEST_F(AccountsTest, RefusesWrongSignInsWithAMessage) {
  struct Case {
    json body;
    int status;
  } cases[] = {{{{"email", "demo.admin@domusvera.test"}, {"password", "gresita1"}}, 401},
               {{{"email", "nimeni@domusvera.test"}, {"password", "demo1234"}}, 401},
               {{{"email", ""}, {"password", "demo1234"}}, 422},
               {{{"email", "demo.admin@domusvera.test"}}, 422},
               {{{"email", 12}, {"password", "demo1234"}}, 422},
               {{{"email", "demo.admin@domusvera.test"}, {"password", json::array()}}, 422}};
  for (const auto& c : cases) {
    auto a = api("POST", "/auth/login", c.body);
    EXPECT_EQ(a.status, c.status) << c.body.dump();
    EXPECT_TRUE(a.body["message"].is_string() && !a.body["message"].get<std::string>().empty());
    if (c.status == 422) {
      EXPECT_TRUE(a.body["errors"].is_object()) << c.body.dump();
    }
  }
  EXPECT_EQ(request("POST", "/api/v1/auth/login").status, 422) << "an empty body reads as {}";
  httplib::Client client("127.0.0.1", port);
  auto r = client.Post("/api/v1/auth/login", "{\"email\":", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_TRUE(json::parse(r->body).contains("message"));
  r = client.Post("/api/v1/auth/login", "[1,2]", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
}

TEST_F(AccountsTest, TwoStepSignInGoesThroughTheOutbox) {
  auto first = api("POST", "/auth/login", {{"email", "demo.2fa@domusvera.test"}, {"password", "demo1234"}});
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body["requires_2fa"], true);
  EXPECT_FALSE(first.body.contains("token"));
  std::string temp = first.body["temp_token"];

  auto mails = outbox();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0]["to"], "demo.2fa@domusvera.test");
  std::string code = mails[0]["code"];
  ASSERT_EQ(code.size(), 6u);

  std::string wrong = code == "000000" ? "111111" : "000000";
  auto refused = api("POST", "/auth/verify-2fa", {{"temp_token", temp}, {"code", wrong}});
  EXPECT_EQ(refused.status, 422);
  EXPECT_TRUE(refused.body["errors"].contains("code"));
  EXPECT_EQ(api("POST", "/auth/verify-2fa", {{"temp_token", temp}, {"code", "12"}}).status, 422);

  auto ok = api("POST", "/auth/verify-2fa", {{"temp_token", temp}, {"code", code}});
  ASSERT_EQ(ok.status, 200) << ok.body.dump();
  EXPECT_EQ(ok.body["user"]["email"], "demo.2fa@domusvera.test");
  EXPECT_EQ(api("GET", "/me", nullptr, ok.body["token"]).status, 200);

  // The temporary token works once.
  auto again = api("POST", "/auth/verify-2fa", {{"temp_token", temp}, {"code", code}});
  EXPECT_EQ(again.status, 422);
  EXPECT_TRUE(again.body["errors"].contains("temp_token"));
}

TEST_F(AccountsTest, TwoStepCodesLapseAndLimitGuesses) {
  auto start = [&] {
    request("DELETE", "/__test/outbox");
    auto a = api("POST", "/auth/login", {{"email", "demo.2fa@domusvera.test"}, {"password", "demo1234"}});
    return std::pair<std::string, std::string>(a.body["temp_token"], outbox()[0]["code"]);
  };
  auto [temp, code] = start();
  service->clock().set(*domain::parse_iso(kNow) + 11 * 60);
  auto late = api("POST", "/auth/verify-2fa", {{"temp_token", temp}, {"code", code}});
  EXPECT_EQ(late.status, 422);
  EXPECT_TRUE(late.body["errors"].contains("temp_token"));

  auto [temp2, code2] = start();
  std::string wrong = code2 == "000000" ? "111111" : "000000";
  for (int i = 0; i < 5; ++i) api("POST", "/auth/verify-2fa", {{"temp_token", temp2}, {"code", wrong}});
  auto locked = api("POST", "/auth/verify-2fa", {{"temp_token", temp2}, {"code", code2}});
  EXPECT_EQ(locked.status, 422);
  EXPECT_TRUE(locked.body["errors"].contains("temp_token"));
}

TEST_F(AccountsTest, RegistrationValidatesAndRefusesATakenAddress) {
  auto empty = api("POST", "/auth/register", json::object());
  ASSERT_EQ(empty.status, 422);
  for (auto field : {"name", "email", "password", "privacy_accepted"})
    EXPECT_TRUE(empty.body["errors"].contains(field)) << field;

  json good = {{"name", "Ilinca Vraciu"},     {"email", "ilinca@exemplu.ro"}, {"password", "parola-buna"},
               {"password_confirmation", "parola-buna"}, {"privacy_accepted", true}};
  struct Case {
    const char* field;
    json value;
    const char* error_field;
  } cases[] = {{"email", "ilinca@exemplu", "email"},
               {"password", "scurta", "password"},
               {"password_confirmation", "alta-parola", "password_confirmation"},
               {"privacy_accepted", false, "privacy_accepted"},
               {"name", 42, "name"}};
  for (const auto& c : cases) {
    auto body = good;
    body[c.field] = c.value;
    auto a = api("POST", "/auth/register", body);
    EXPECT_EQ(a.status, 422) << c.field;
    EXPECT_TRUE(a.body["errors"].contains(c.error_field)) << c.field << " " << a.body.dump();
  }

  auto taken = good;
  taken["email"] = "DEMO.ADMIN@domusvera.test";
  auto refused = api("POST", "/auth/register", taken);
  EXPECT_EQ(refused.status, 422);
  EXPECT_NE(refused.body["message"].get<std::string>().find("înregistrat"), std::string::npos);

  auto created = api("POST", "/auth/register", good);
  ASSERT_EQ(created.status, 201) << created.body.dump();
  std::string token = created.body["token"];
  EXPECT_EQ(api("GET", "/tenants/mine", nullptr, token).body["data"], json::array());
  EXPECT_EQ(api("POST", "/auth/login", {{"email", "ilinca@exemplu.ro"}, {"password", "parola-buna"}}).status, 200);
}

TEST_F(AccountsTest, ResetLinksLastSixtyMinutesOnTheFixedClock) {
  auto session = sign_in("demo.contabil");
  auto ask = [&] {
    request("DELETE", "/__test/outbox");
    EXPECT_EQ(api("POST", "/auth/forgot-password", {{"email", "demo.contabil@domusvera.test"}}).status, 200);
    auto mails = outbox();
    EXPECT_EQ(mails.size(), 1u);
    std::string link = mails[0]["link"];
    EXPECT_EQ(link.rfind("http://127.0.0.1:" + std::to_string(port) + "/reset-password/", 0), 0u) << link;
    return token_of_link(link, "/reset-password/");
  };
  auto reset = [&](const std::string& token, const std::string& password) {
    return api("POST", "/auth/reset-password",
               {{"token", token}, {"email", "demo.contabil@domusvera.test"}, {"password", password},
                {"password_confirmation", password}});
  };
  const auto t0 = *domain::parse_iso(kNow);

  auto late_token = ask();
  service->clock().set(t0 + 60 * 60 + 1);
  auto late = reset(late_token, "parola-noua-1");
  EXPECT_EQ(late.status, 422);
  EXPECT_NE(late.body["message"].get<std::string>().find("expirat"), std::string::npos);

  auto token = ask();
  service->clock().set(t0 + 2 * 60 * 60);  // asked one hour after the first
  EXPECT_EQ(reset(token, "parola-noua-2").status, 200) << "valid inside the hour";
  EXPECT_EQ(api("GET", "/me", nullptr, session).status, 401) << "a new password ends the sessions";
  EXPECT_EQ(reset(token, "parola-noua-3").status, 422) << "a link works once";
  EXPECT_EQ(api("POST", "/auth/login", {{"email", "demo.contabil@domusvera.test"}, {"password", "parola-noua-2"}})
                .status,
            200);

  request("DELETE", "/__test/outbox");
  EXPECT_EQ(api("POST", "/auth/forgot-password", {{"email", "nimeni@exemplu.ro"}}).status, 200);
  EXPECT_TRUE(outbox().empty()) << "no mail, and the same answer, for an unknown address";
}

TEST_F(AccountsTest, InvitationsAnswerTheirStates) {
  auto invite = [&](const std::string& email, const std::string& state, const std::string& role = "committee_member") {
    auto a = request("POST", "/__test/invitations", {{"email", email}, {"state", state}, {"role", role}});
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return a.body.value("token", "");
  };
  // Unknown, malformed and expired invitations.
  EXPECT_EQ(api("GET", "/invitations/necunoscuta-dar-bine-formata").status, 404);
  EXPECT_EQ(api("GET", "/invitations/scurt").status, 404);
  EXPECT_EQ(api("GET", "/invitations/" + invite("vechi@exemplu.ro", "expired")).status, 410);

  // A new address: the summary, then the account is created by accepting.
  auto fresh = invite("nou@exemplu.ro", "pending");
  auto summary = api("GET", "/invitations/" + fresh);
  ASSERT_EQ(summary.status, 200);
  EXPECT_EQ(summary.body["data"]["association_name"], "Asociația de Proprietari Bloc Demo");
  EXPECT_EQ(summary.body["data"]["user_exists"], false);
  EXPECT_EQ(summary.body["data"]["role_label"], "Membru comitet");
  EXPECT_EQ(api("POST", "/invitations/" + fresh + "/accept", {{"password", "scurt"}, {"password_confirmation", "scurt"}})
                .status,
            422);
  auto created = api("POST", "/invitations/" + fresh + "/accept",
                     {{"password", "parola-noua"}, {"password_confirmation", "parola-noua"}, {"name", "Nou Venit"}});
  ASSERT_EQ(created.status, 201) << created.body.dump();
  EXPECT_EQ(created.body["awaiting_confirmation"], false);
  EXPECT_EQ(created.body["tenant_id"], 1);
  auto tenants = api("GET", "/tenants/mine", nullptr, created.body["token"]);
  ASSERT_EQ(tenants.body["data"].size(), 1u);
  EXPECT_EQ(tenants.body["data"][0]["role"], "committee_member");
  EXPECT_EQ(api("GET", "/invitations/" + fresh).status, 404) << "used";

  // An existing account must sign in, and only the invited account may accept.
  auto for_locatar = invite("demo.locatar@domusvera.test", "pending");
  EXPECT_EQ(api("GET", "/invitations/" + for_locatar).body["data"]["user_exists"], true);
  EXPECT_EQ(api("POST", "/invitations/" + for_locatar + "/accept", {{"password", "oricare-parola"},
                                                                   {"password_confirmation", "oricare-parola"}})
                .status,
            401);
  EXPECT_EQ(api("POST", "/invitations/" + for_locatar + "/accept", json::object(), sign_in("demo.cenzor")).status, 403);
  EXPECT_EQ(api("POST", "/invitations/" + for_locatar + "/accept", json::object(), sign_in("demo.locatar")).status, 200);

  // Awaiting an administrator's confirmation.
  auto awaiting = invite("demo.secretar@domusvera.test", "awaiting");
  auto a = api("GET", "/invitations/" + awaiting);
  EXPECT_EQ(a.body["data"]["requires_confirmation"], true);
  EXPECT_EQ(a.body["data"]["confirmed"], false);
  EXPECT_EQ(api("POST", "/invitations/" + awaiting + "/accept", json::object(), sign_in("demo.secretar")).status, 409);
  auto awaiting_new = invite("asteapta@exemplu.ro", "awaiting");
  auto account = api("POST", "/invitations/" + awaiting_new + "/accept",
                     {{"password", "parola-noua"}, {"password_confirmation", "parola-noua"}});
  ASSERT_EQ(account.status, 201);
  EXPECT_EQ(account.body["awaiting_confirmation"], true);
  EXPECT_EQ(api("GET", "/tenants/mine", nullptr, account.body["token"]).body["data"].size(), 0u);
  EXPECT_EQ(api("POST", "/invitations/" + invite("demo.cenzor@domusvera.test", "confirmed") + "/accept",
                json::object(), sign_in("demo.cenzor"))
                .status,
            200);
}

TEST_F(AccountsTest, PrivacyConsentIsStored) {
  auto token = sign_in("demo.nou");
  EXPECT_EQ(api("GET", "/me", nullptr, token).body["user"]["privacy_accepted"], false);
  EXPECT_EQ(api("POST", "/me/accept-privacy", nullptr, token).status, 200);
  EXPECT_EQ(api("GET", "/me", nullptr, token).body["user"]["privacy_accepted"], true);
}

}  // namespace
}  // namespace dv::test
