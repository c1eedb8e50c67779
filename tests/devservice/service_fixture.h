// Starts the service in-process on a free loopback port with a fresh seeded in-memory database and a
// fixed clock, and offers small JSON request helpers.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/service.h"
#include "domain/clock.h"

namespace dv::test {

using nlohmann::json;

// 2026-03-16 10:00 Romanian time.
inline const char* kNow = "2026-03-16T10:00:00+02:00";

// Result of one HTTP exchange; status stays 0 and body stays null when the request got no response
// at all.
struct Answer {
  int status = 0;
  json body;
  httplib::Headers headers;
};

// Each test gets its own service instance, started in SetUp and stopped in TearDown, so no state
// carries over between tests.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  void TearDown() override { stop(); }

  // Port 0 lets bind() pick a free port and return it before listen() starts on the worker thread,
  // so the client below can already connect; ui_dir is empty unless a subclass passes a folder.
  void start(const std::string& ui_dir) {
    app::Options o;
    o.port = 0;
    o.db_path = ":memory:";
    o.seed = "demo";
    o.now = domain::parse_iso(kNow);
    o.ui_dir = ui_dir;
    o.test_helpers = true;
    service = std::make_unique<app::Service>(o);
    port = service->bind();
    thread = std::thread([this] { service->listen(); });
    // Polls the health route for up to 200 × 10 ms, about two seconds; FAIL() records a fatal
    // failure and returns from start().
    for (int i = 0; i < 200; ++i) {
      if (request("GET", "/api/v1/health").status == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "service did not start";
  }

  // Returns at once if no service exists, so a second call does nothing; stop() must come before
  // join() so that listen() returns and the thread can end.
  void stop() {
    if (!service) return;
    service->stop();
    if (thread.joinable()) thread.join();
    service.reset();
  }

  // Opens a new client for every call; extra headers go in first and the defaults are added after,
  // and since httplib::Headers is a multimap, emplace adds a value rather than replacing one.
  Answer request(const std::string& method, const std::string& path, const json& body = nullptr,
                 const std::string& token = "", const std::string& tenant = "",
                 httplib::Headers extra = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(20);
    httplib::Headers headers = std::move(extra);
    headers.emplace("Accept", "application/json");
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    if (!tenant.empty()) headers.emplace("X-Tenant-ID", tenant);
    // A null body is sent as empty text, not as the JSON literal null.
    std::string text = body.is_null() ? "" : body.dump();
    // Any method other than GET, DELETE, OPTIONS or PUT is sent as a POST.
    httplib::Result r = method == "GET"       ? client.Get(path, headers)
                        : method == "DELETE"  ? client.Delete(path, headers, text, "application/json")
                        : method == "OPTIONS" ? client.Options(path, headers)
                        : method == "PUT"     ? client.Put(path, headers, text, "application/json")
                                              : client.Post(path, headers, text, "application/json");
    Answer a;
    // A failed connection or timeout returns the default Answer with status 0.
    if (!r) return a;
    a.status = r->status;
    a.headers = r->headers;
    // Parses without throwing; text that is not JSON, such as an HTML page, is kept as a JSON
    // string holding the raw body, so tests can read it with get<std::string>().
    a.body = json::parse(r->body, nullptr, false);
    if (a.body.is_discarded()) a.body = r->body;
    return a;
  }

  // Same as request() with the path placed under /api/v1 and no extra headers.
  Answer api(const std::string& method, const std::string& path, const json& body = nullptr,
             const std::string& token = "", const std::string& tenant = "") {
    return request(method, "/api/v1" + path, body, token, tenant);
  }

  // Signs in a seeded account by its local part; on failure it records a non-fatal failure and
  // returns an empty token, because value() falls back to "".
  std::string sign_in(const std::string& local, const std::string& password = "demo1234") {
    auto a = api("POST", "/auth/login", {{"email", local + "@domusvera.test"}, {"password", password}});
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.body.value("token", "");
  }

  // Reads the test-only outbox route, which exists because Options::test_helpers is set in
  // start().
  json outbox() { return request("GET", "/__test/outbox").body["data"]; }

  std::unique_ptr<app::Service> service;
  int port = 0;
  std::thread thread;
};

}  // namespace dv::test
