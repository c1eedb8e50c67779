// Hostile input over a real socket: every case is refused cleanly and the service stays alive and
// responsive. Long addresses, oversized bodies, foreign associations, out-of-range numbers, text caps,
// the test helpers' Host check, sessions after a password change and repeated failed sign-ins.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <set>

#include "service_fixture.h"

namespace dv::test {
namespace {

// Adds a liveness probe and a raw-socket exchange to the fixture's running service. The raw path
// lets a test send partial requests that the ordinary request helpers would complete.
class HardeningTest : public ServiceTest {
 protected:
  // Called after hostile cases to show that the case did not stop the service.
  void expect_alive() {
    auto health = api("GET", "/health");
    EXPECT_EQ(health.status, 200) << "the service stopped answering";
  }

  // Sends raw request bytes and answers the status line the service wrote back (empty when none).
  std::string raw_exchange(const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connects to the fixture's port on loopback. A failed connect returns the empty string the
    // caller compares against.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return "";
    }
    // A ten-second receive timeout ends the read loop if the service never closes the connection,
    // so a hang shows up as a failed comparison instead of a stuck test.
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<size_t>(n));
    ::close(fd);
    // Keeps only the status line up to the first CRLF. With no CRLF, find gives npos and the whole
    // answer is returned.
    return answer.substr(0, answer.find("\r\n"));
  }
};

// The address is 30011 characters, far over the 254 cap. Each endpoint must answer 422 with an
// error under the named field, and /health must still answer afterwards.
TEST_F(HardeningTest, OverlongAddressesAreRefusedOnEveryEndpointThatTakesOne) {
  const std::string long_address = std::string(30000, 'a') + "@exemplu.ro";
  const std::string admin = sign_in("demo.admin");
  struct Case {
    const char* method;
    const char* path;
    json body;
    bool signed_in;
    const char* field;
  };
  const Case cases[] = {
      {"POST", "/auth/forgot-password", {{"email", long_address}}, false, "email"},
      {"POST", "/auth/register",
       {{"name", "Ana"}, {"email", long_address}, {"password", "parola-buna"}, {"password_confirmation", "parola-buna"},
        {"privacy_accepted", true}},
       false, "email"},
      {"POST", "/auth/login", {{"email", long_address}, {"password", "x"}}, false, "email"},
      {"POST", "/me/emails", {{"email", long_address}}, true, "email"},
      {"PUT", "/notification-preferences", {{"secondary_emails", {long_address}}}, true, "secondary_emails"},
  };
  for (const auto& c : cases) {
    // Signed-in cases send the admin token; the others send an empty one.
    auto a = api(c.method, c.path, c.body, c.signed_in ? admin : "");
    EXPECT_EQ(a.status, 422) << c.path;
    EXPECT_TRUE(a.body["errors"].contains(c.field)) << c.path << " " << a.body.dump().substr(0, 200);
    expect_alive();
  }
  // forgot-password also puts the validation text in its top-level message.
  auto forgot = api("POST", "/auth/forgot-password", {{"email", long_address}});
  EXPECT_EQ(forgot.body["message"], "Adresa de e-mail nu este validă.");
}

// The first request declares 104857600 bytes but sends only headers. It runs on another thread,
// and the /health check made meanwhile shows that other clients are served while that connection
// waits for a reply.
TEST_F(HardeningTest, OversizedBodiesAreRefusedBeforeTheyAreReadWhileOthersAreServed) {
  // Only the declared length is sent: the answer must come without the body.
  auto declared = std::async(std::launch::async, [&] {
    return raw_exchange("POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                        "Content-Length: 104857600\r\n\r\n");
  });
  expect_alive();
  EXPECT_EQ(declared.get(), "HTTP/1.1 413 Payload Too Large");
  // 25 MB is the most for an upload; JSON stops at 1 MB, answered after the body is read.
  EXPECT_EQ(raw_exchange("PUT /api/v1/me HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
                         "Content-Length: 26214401\r\n\r\n"),
            "HTTP/1.1 413 Payload Too Large");
  // The octet-stream request above declares 26214401 bytes, one byte over 25 × 1048576. Here the
  // name is 2u << 20, 2 MiB, which is over the JSON limit, so the 413 arrives as JSON with a
  // message.
  auto big_json = api("PUT", "/me", {{"name", std::string(2u << 20, 'a')}}, sign_in("demo.admin"));
  EXPECT_EQ(big_json.status, 413);
  EXPECT_EQ(big_json.body["message"], "Cererea este prea mare.");
  expect_alive();
}

// The resident may register a device only for association 1. Both 2 and 99 get the same 403 and
// message, so a foreign id and an unknown id cannot be told apart. Moving the device to 2 by PUT
// is refused too, and the listing still shows 1.
TEST_F(HardeningTest, DevicesNameOnlyTheCallersAssociations) {
  const std::string resident = sign_in("demo.locatar");
  auto device = [](int tenant) {
    return json{{"platform", "desktop"}, {"provider", "native"}, {"token", "tok-123456789"}, {"tenant_id", tenant}};
  };
  for (int tenant : {2, 99}) {
    auto foreign = api("POST", "/me/devices", device(tenant), resident);
    EXPECT_EQ(foreign.status, 403) << tenant;
    EXPECT_EQ(foreign.body["message"], "Nu ai acces la această asociație.");
  }
  auto own = api("POST", "/me/devices", device(1), resident);
  ASSERT_EQ(own.status, 201) << own.body.dump();
  // The new id is read as an integer and turned into a path segment.
  const auto id = std::to_string(own.body["id"].get<std::int64_t>());
  EXPECT_EQ(api("PUT", "/me/devices/" + id, {{"tenant_id", 2}}, resident).status, 403);
  EXPECT_EQ(api("GET", "/me/devices", nullptr, resident).body["data"][0]["tenant_id"], 1);
  // The administrator belongs to both associations.
  EXPECT_EQ(api("POST", "/me/devices", device(2), sign_in("demo.admin")).status, 201);
}

// Each value lies outside its field's range, sent either as a JSON number or as a string: 2^64−1,
// one below the int64 minimum, 1e400, the int64 maximum, 1e308. Every one must answer 422 naming
// the field.
TEST_F(HardeningTest, NumbersOutsideTheirRangeAreRefusedAndPagesPastTheEndAreEmpty) {
  const std::string admin = sign_in("demo.admin");
  struct Case {
    const char* method;
    const char* path;
    json body;
    const char* field;
  };
  const Case cases[] = {
      {"PUT", "/apartments/1", json::parse(R"({"floor": 18446744073709551615})"), "floor"},
      {"PUT", "/apartments/1", json::parse(R"({"floor": "-9223372036854775809"})"), "floor"},
      {"PUT", "/apartments/1", json::parse(R"({"surface_mp": "1e400"})"), "surface_mp"},
      {"POST", "/expense-categories", {{"name", "Lift"}, {"display_order", 9223372036854775807LL}}, "display_order"},
      {"POST", "/expense-categories", {{"name", "Lift"}, {"tariff", 1e308}}, "tariff"},
      {"POST", "/apartments/1/person-declaration", json::parse(R"({"persons_count": 18446744073709551615})"),
       "persons_count"},
  };
  for (const auto& c : cases) {
    auto a = api(c.method, c.path, c.body, admin, "1");
    EXPECT_EQ(a.status, 422) << c.path << " " << c.body.dump();
    EXPECT_TRUE(a.body["errors"].contains(c.field)) << a.body.dump();
  }
  // After the refusals the floor still reads 0, so no refused update stored a value.
  EXPECT_EQ(api("GET", "/apartments/1", nullptr, admin, "1").body["data"]["floor"], 0);

  // A page at the int64 maximum is a valid number far past the data, so it gets 200 with empty
  // data and null from/to. A 20-digit page, above int64, gets 422.
  auto far = api("GET", "/apartments?page=9223372036854775807&per_page=50", nullptr, admin, "1");
  ASSERT_EQ(far.status, 200);
  EXPECT_TRUE(far.body["data"].empty());
  EXPECT_TRUE(far.body["from"].is_null());
  EXPECT_TRUE(far.body["to"].is_null());
  EXPECT_EQ(api("GET", "/notifications?page=9223372036854775807", nullptr, admin).body["data"], json::array());
  EXPECT_EQ(api("GET", "/apartments?page=99999999999999999999", nullptr, admin, "1").status, 422);
}

TEST_F(HardeningTest, TextIsCappedAndControlCharactersRefusedAtEveryEndpoint) {
  const std::string admin = sign_in("demo.admin");
  struct Case {
    const char* method;
    const char* path;
    json body;
    const char* field;
  };
  const Case cases[] = {
      {"POST", "/expense-categories", {{"name", "Lift"}, {"group_name", std::string(1'000'000, 'g')}}, "group_name"},
      {"POST", "/auth/register",
       {{"name", std::string(100'000, 'n')}, {"email", "nou@exemplu.ro"}, {"password", "parola-buna"},
        {"password_confirmation", "parola-buna"}, {"privacy_accepted", true}},
       "name"},
      {"PUT", "/me", {{"name", std::string(256, 'n')}}, "name"},
      {"POST", "/apartments", {{"number", std::string("12\0", 3)}}, "number"},
      {"PUT", "/me", {{"name", std::string("Ana\0Pop", 7)}}, "name"},
      {"POST", "/apartments/1/residents", {{"first_name", "Ana\nPop"}}, "first_name"},
  };
  for (const auto& c : cases) {
    // Only registration is sent without a token.
    auto a = api(c.method, c.path, c.body, c.method == std::string("POST") && std::string(c.path) == "/auth/register" ? "" : admin, "1");
    EXPECT_EQ(a.status, 422) << c.path << " " << c.field;
    EXPECT_TRUE(a.body["errors"].contains(c.field)) << c.path << " " << a.body.dump().substr(0, 300);
  }
  // A preference key of 500 KB is refused, and not echoed back whole.
  auto key = api("PUT", "/notification-preferences", {{std::string(500'000, 'k'), true}}, admin);
  EXPECT_EQ(key.status, 422);
  // Keeping the whole answer under 1000 bytes shows that the 500000-character key is not repeated
  // in the error.
  EXPECT_LT(key.body.dump().size(), 1000u);
  // A 1000-character event name nested under push_events is refused as well.
  auto event = api("PUT", "/notification-preferences", {{"push_events", {{std::string(1000, 'e'), true}}}}, admin);
  EXPECT_EQ(event.status, 422);
  expect_alive();
}

TEST_F(HardeningTest, TestHelpersAnswerOnlyTheirOwnHostAndOnlyWhenSwitchedOn) {
  EXPECT_EQ(request("GET", "/__test/outbox").status, 200);
  for (const char* host : {"evil.example", "evil.example:" , "localhost.evil.example", "127.0.0.1"}) {
    auto rebound = request("GET", "/__test/outbox", nullptr, "", "", {{"Host", host}});
    EXPECT_EQ(rebound.status, 404) << host;
  }
  EXPECT_EQ(request("POST", "/__test/reset", nullptr, "", "", {{"Host", "evil.example"}}).status, 404);

  // The running service is replaced by one built from options without the test switch. The helpers
  // must then answer 404 even with the default Host.
  stop();
  app::Options o;
  o.port = 0;
  o.db_path = ":memory:";
  o.now = domain::parse_iso(kNow);
  service = std::make_unique<app::Service>(o);  // started as `make run` starts it: no test switch
  // With port 0, bind returns the port actually chosen, and listen runs on the fixture's thread
  // member.
  port = service->bind();
  thread = std::thread([this] { service->listen(); });
  // Polls /health up to 200 times, 10 ms apart (about two seconds), until the new service answers.
  for (int i = 0; i < 200 && api("GET", "/health").status != 200; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(request("GET", "/__test/outbox").status, 404);
  EXPECT_EQ(request("POST", "/__test/reset").status, 404);
}

// Two sign-ins give one account two sessions. The change made through here keeps here valid and
// ends elsewhere (401), while a fresh session of another account is unaffected.
TEST_F(HardeningTest, APasswordChangeEndsTheAccountsOtherSessions) {
  const std::string here = sign_in("demo.admin");
  const std::string elsewhere = sign_in("demo.admin");
  auto changed = api("PUT", "/me/password",
                     {{"current_password", "demo1234"}, {"password", "parola-noua-1"}, {"password_confirmation", "parola-noua-1"}},
                     here);
  ASSERT_EQ(changed.status, 200) << changed.body.dump();
  EXPECT_EQ(api("GET", "/me", nullptr, here).status, 200);
  EXPECT_EQ(api("GET", "/me", nullptr, elsewhere).status, 401);
  EXPECT_EQ(api("GET", "/me", nullptr, sign_in("demo.presedinte")).status, 200);  // other accounts keep theirs
}

// Ten wrong passwords each get 401. The eleventh try has the right password and different letter
// case, and it gets 429 because the count ignores case. Moving the service clock 15 minutes and 1
// second past kNow lets the owner in again.
TEST_F(HardeningTest, RepeatedFailedSignInsAreSlowedForThatAddressOnly) {
  const json wrong{{"email", "demo.admin@domusvera.test"}, {"password", "gresita-1"}};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(api("POST", "/auth/login", wrong).status, 401) << i;
  auto refused = api("POST", "/auth/login", {{"email", "DEMO.ADMIN@domusvera.test"}, {"password", "demo1234"}});
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body["message"], "Prea multe încercări. Încearcă din nou peste câteva minute.");
  sign_in("demo.presedinte");  // another address signs in as usual
  service->clock().set(*domain::parse_iso(kNow) + 15 * 60 + 1);
  sign_in("demo.admin");  // the owner is not locked out for good
}

// Sixteen concurrent creations must all return 201. Afterwards, every category in the list must
// have a distinct display_order.
TEST_F(HardeningTest, ConcurrentWritersAllLandWithoutErrors) {
  const std::string admin = sign_in("demo.admin");
  std::vector<std::future<int>> writers;
  for (int i = 0; i < 16; ++i) {
    writers.push_back(std::async(std::launch::async, [&, i] {
      return api("POST", "/expense-categories", {{"name", "Coloana " + std::to_string(i)}}, admin, "1").status;
    }));
  }
  for (auto& w : writers) EXPECT_EQ(w.get(), 201);
  auto list = api("GET", "/expense-categories", nullptr, admin, "1").body["data"];
  std::set<std::int64_t> orders;
  int added = 0;
  for (const auto& c : list) {
    // rfind(..., 0) == 0 tests whether the name begins with "Coloana ".
    if (c["name"].get<std::string>().rfind("Coloana ", 0) == 0) ++added;
    orders.insert(c["display_order"].get<std::int64_t>());
  }
  EXPECT_EQ(added, 16);
  // A set drops duplicates, so its size matches the list only when no two categories share a
  // display_order.
  EXPECT_EQ(orders.size(), list.size()) << "two columns were given the same place";
}

}  // namespace
}  // namespace dv::test
