// The service's web side: CORS, the served interface with its run-time configuration, the stand-in
// browser sign-in, the policy pages and the test helpers.
#include <filesystem>
#include <fstream>

#include "service_fixture.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

using WebTest = ServiceTest;

// Each origin is checked twice: a preflight must answer 204 whatever the origin, and only allowed
// origins get Access-Control-Allow-Origin; look-alike hosts with an allowed name as a prefix and
// the literal "null" must get no header.
TEST_F(WebTest, AllowsOnlyKnownOriginsIncludingPreflight) {
  // The service's own origin depends on the port picked at bind time, so it is built here.
  const std::string own = "http://127.0.0.1:" + std::to_string(port);
  struct Case {
    std::string origin;
    bool allowed;
  } cases[] = {{"dvapp://localhost", true},         {own, true},
               {"http://localhost:5173", true},      {"http://127.0.0.1:4000", true},
               {"https://evil.example", false},      {"http://localhost.evil.example", false},
               {"dvapp://localhost.evil", false},    {"null", false}};
  for (const auto& c : cases) {
    // Mirrors the preflight that a browser sends before an authenticated, tenant-scoped call.
    auto pre = request("OPTIONS", "/api/v1/me", nullptr, "", "",
                       {{"Origin", c.origin}, {"Access-Control-Request-Method", "GET"},
                        {"Access-Control-Request-Headers", "authorization,x-tenant-id"}});
    EXPECT_EQ(pre.status, 204) << c.origin;
    auto it = pre.headers.find("Access-Control-Allow-Origin");
    // The header must repeat the request's origin exactly; a wildcard or another value counts as
    // not allowed.
    EXPECT_EQ(it != pre.headers.end() && it->second == c.origin, c.allowed) << c.origin;
    auto get = request("GET", "/api/v1/health", nullptr, "", "", {{"Origin", c.origin}});
    // On a plain GET only the presence of the header is checked, and it must appear at most once.
    EXPECT_EQ(get.headers.count("Access-Control-Allow-Origin") == 1, c.allowed) << c.origin;
  }
}

// The unknown path under the API prefix must answer 404 with an object that has a string message
// for each method, even when a JSON body is sent.
TEST_F(WebTest, UnknownRoutesAnswerTheJsonErrorShape) {
  for (auto method : {"GET", "POST", "DELETE"}) {
    auto a = request(method, "/api/v1/nu-exista", json::object());
    EXPECT_EQ(a.status, 404) << method;
    EXPECT_TRUE(a.body.is_object() && a.body["message"].is_string()) << method;
  }
}

// The form page lists the demo accounts and carries the return value; posting an account answers
// with a redirect whose target depends on that value.
TEST_F(WebTest, StandInGoogleSignInHandsBackAToken) {
  auto page = request("GET", "/desktop/auth/google?return=web");
  ASSERT_EQ(page.status, 200);
  // The page is not JSON, so request() stored it as a JSON string, which converts here.
  std::string html = page.body;
  EXPECT_NE(html.find("demo.admin@domusvera.test"), std::string::npos);
  EXPECT_NE(html.find("value=\"web\""), std::string::npos);

  httplib::Client client("127.0.0.1", port);
  // A bare client sends no Accept header, and by default httplib does not follow redirects, so the
  // 302 and its Location can be checked.
  auto web = client.Post("/desktop/auth/google", "email=demo.presedinte%40domusvera.test&return=web",
                         "application/x-www-form-urlencoded");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->status, 302);
  auto location = web->get_header_value("Location");
  const std::string prefix = "/auth/google-complete#token=";
  // rfind(prefix, 0) == 0 is a starts-with check; the token is the rest of the fragment and is
  // then used to call /me.
  ASSERT_EQ(location.rfind(prefix, 0), 0u) << location;
  auto me = api("GET", "/me", nullptr, location.substr(prefix.size()));
  EXPECT_EQ(me.body["user"]["email"], "demo.presedinte@domusvera.test");

  // Without a return field the redirect goes to the custom-scheme link instead of the web page.
  auto desktop = client.Post("/desktop/auth/google", "email=demo.admin%40domusvera.test",
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(desktop);
  EXPECT_EQ(desktop->get_header_value("Location").rfind("domusvera://auth?token=", 0), 0u);

  // Only demonstration accounts: the stand-in never signs in a real account without its password.
  api("POST", "/auth/register", {{"name", "Real"}, {"email", "real@domusvera.test"}, {"password", "parola-reala"},
                                 {"password_confirmation", "parola-reala"}, {"privacy_accepted", true}});
  // The registered account exists, but it is not a demonstration account, so the form refuses it
  // with 422 instead of issuing a token.
  auto refused = client.Post("/desktop/auth/google", "email=real%40domusvera.test", "application/x-www-form-urlencoded");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
}

TEST_F(WebTest, PolicyPagesAreServed) {
  for (auto path : {"/politica-de-confidentialitate", "/politica-gdpr"}) {
    auto a = request("GET", path);
    EXPECT_EQ(a.status, 200) << path;
    EXPECT_NE(a.body.get<std::string>().find("<h1>"), std::string::npos) << path;
  }
}

// Creates one of each kind of state (a new user, an outbox mail, a session and a moved clock) and
// then checks that the reset undid each one.
TEST_F(WebTest, ResetEmptiesTheDatabaseAndTheOutbox) {
  api("POST", "/auth/register", {{"name", "Temporar"}, {"email", "temp@exemplu.ro"}, {"password", "parola-temp"},
                                 {"password_confirmation", "parola-temp"}, {"privacy_accepted", true}});
  api("POST", "/auth/forgot-password", {{"email", "demo.admin@domusvera.test"}});
  auto old_session = sign_in("demo.admin");
  // Moves the fixed clock away from kNow, so the health check after the reset shows that the time
  // was restored.
  service->clock().set(0);
  ASSERT_EQ(request("POST", "/__test/reset").status, 200);
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(api("POST", "/auth/login", {{"email", "temp@exemplu.ro"}, {"password", "parola-temp"}}).status, 401);
  EXPECT_EQ(api("GET", "/me", nullptr, old_session).status, 401);
  EXPECT_EQ(api("GET", "/health").body["time"], kNow) << "the clock returns to --now";
  // A fresh sign-in is needed because the old session no longer works; with per_page=1 the total
  // still reports every seeded apartment of tenant "1", which is 41.
  EXPECT_EQ(api("GET", "/apartments?per_page=1", nullptr, sign_in("demo.admin"), "1").body["total"], 41);
}

// Starts the service with a temporary interface folder; the folder name uses the process id so
// that concurrent test processes do not share it.
class UiTest : public ServiceTest {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("dv-ui-" + std::to_string(::getpid()));
    fs::create_directories(dir / "assets");
    std::ofstream(dir / "index.html") << "<!doctype html><title>DomusVera</title>";
    std::ofstream(dir / "assets" / "app.js") << "console.log(1)";
    // Placed one level above the served folder, so the traversal paths below can try to reach it.
    std::ofstream(dir.parent_path() / "secret.txt") << "nu";
    // Replaces the base SetUp, so only this service with its folder is started.
    start(dir.string());
  }
  // Stops the service before the folder is deleted, so nothing serves from it while it is removed.
  void TearDown() override {
    stop();
    fs::remove_all(dir);
  }
  fs::path dir;
};

// Interface routes without a matching file get index.html, but a missing file under /assets and
// unknown API paths get the JSON 404; the traversal paths are handled separately below.
TEST_F(UiTest, ServesFilesWithTheSinglePageFallback) {
  httplib::Client client("127.0.0.1", port);
  struct Case {
    const char* path;
    int status;
    const char* type_prefix;
    const char* body_part;
  } cases[] = {{"/", 200, "text/html", "DomusVera"},
               {"/admin/apartments", 200, "text/html", "DomusVera"},
               {"/invitations/abc/accept", 200, "text/html", "DomusVera"},
               {"/assets/app.js", 200, "text/javascript", "console.log"},
               {"/assets/lipsa.js", 404, "application/json", "message"},
               {"/../secret.txt", 404, "", ""},
               {"/assets/../../secret.txt", 404, "", ""},
               {"/api/v1/nimic", 404, "application/json", "message"}};
  for (const auto& c : cases) {
    auto r = client.Get(c.path);
    ASSERT_TRUE(r) << c.path;
    // For the traversal paths, status and type are not checked, only that the outside file's text
    // is absent; a fallback page without that text also passes.
    if (std::string(c.path).find("secret") != std::string::npos) {
      EXPECT_EQ(r->body.find("nu"), std::string::npos) << c.path;  // never the file outside the folder
      continue;
    }
    EXPECT_EQ(r->status, c.status) << c.path;
    // An empty type prefix always matches, because rfind("", 0) returns 0.
    EXPECT_EQ(r->get_header_value("Content-Type").rfind(c.type_prefix, 0), 0u) << c.path;
    EXPECT_NE(r->body.find(c.body_part), std::string::npos) << c.path;
  }
  // The run-time script is generated from the bound port and is compared byte for byte, including
  // the trailing newline.
  auto config = client.Get("/runtime-config.js");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->body, "window.__DOMUSVERA_CONFIG__ = {\"apiBase\":\"http://127.0.0.1:" + std::to_string(port) +
                              "/api/v1\",\"siteUrl\":\"http://127.0.0.1:" + std::to_string(port) + "\"};\n");
}

}  // namespace
}  // namespace dv::test
