/*
 * Tests the IPC router through a fixture that registers a few commands. Each request is dispatched
 * and must produce exactly one reply by the time dispatch returns. Requests are built as JSON, and
 * their origin and main-view flag default to the values the origin test shows are accepted, so
 * each test varies only what it checks. The tests cover origin refusal, unknown names and methods,
 * failing handlers, argument checks for the payment-embed toggle, and the push commands' fixed
 * desktop answers. The shared state and the write counter let a test confirm that a refused
 * request ran no handler.
 */
#include "commands/host_state.h"
#include "commands/set_payment_embed.h"
#include "ipc/router.h"
#include "push_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace ipc = domusvera::ipc;

namespace {

// A router with the pure commands and a command that records that it ran.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler is bound to the fixture's state, so tests can read
        // state.payment_embed_active after dispatch.
        router.add_sync("set_payment_embed", [this](const ipc::Request& r) {
            return domusvera::commands::set_payment_embed(state, r);
        });
        router.add_sync("write", [this](const ipc::Request&) {
            // The run counter lets the origin and method tests prove that a refusal came before
            // the handler ran.
            ++writes;
            return ipc::Response::null();
        });
        // The router turns this exception into a 500 whose body carries "boom".
        router.add_sync("throws", [](const ipc::Request&) -> ipc::Response { throw std::runtime_error("boom"); });
        // This handler drops its Reply without answering, and the router still answers with a 500.
        router.add("forgets", [](const ipc::Request&, ipc::Reply) {});
        domusvera::push::register_push_commands(router);
    }
    static ipc::Request json(std::string command, std::string body,
                             std::string origin = "dvapp://localhost", bool main_view = true) {
        ipc::Request r;
        r.command = std::move(command);
        r.origin = std::move(origin);
        r.from_main_view = main_view;
        r.headers["content-type"] = "application/json";
        r.body = std::move(body);
        return r;
    }
    ipc::Response call(const ipc::Request& request) {
        std::optional<ipc::Response> answer;
        int answers = 0;
        // The callback counts its invocations, so the check below catches both a missing reply and
        // a double reply.
        router.dispatch(request, ipc::Reply([&](ipc::Response r) {
            answer = std::move(r);
            ++answers;
        }));
        EXPECT_EQ(answers, 1) << request.command;
        // If nothing answered, the status 0 also fails the caller's own status assertion.
        return answer.value_or(ipc::Response::error(0, "no answer"));
    }
    ipc::Router router;
    domusvera::commands::HostState state;
    int writes = 0;
};

}  // namespace

TEST_F(Bridge, OriginCheckRefusesAndRunsNothing) {
    struct Case {
        const char* name;
        const char* origin;
        bool main_view;
    };
    // Each refused case differs from the accepted request in one way: a foreign, loopback, opaque,
    // empty or look-alike origin, or a request coming from another web view.
    const Case cases[] = {
        {"payment page in a frame", "https://secure.euplatesc.ro", true},
        {"loopback page", "http://127.0.0.1:8787", true},
        {"opaque origin", "null", true},
        {"no origin header", "", true},
        {"look-alike", "dvapp://localhost.evil", true},
        {"another web view", "dvapp://localhost", false},
    };
    for (const auto& c : cases) {
        const auto answer = call(json("write", "{}", c.origin, c.main_view));
        EXPECT_EQ(answer.status, 403) << c.name;
        EXPECT_EQ(answer.content_type, "text/plain; charset=utf-8") << c.name;
    }
    // No refused case reached the handler. The same request with the default origin and view then
    // runs it once.
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(call(json("write", "{}")).status, 200);
    EXPECT_EQ(writes, 1);
}

TEST_F(Bridge, UnknownNamesAndMethodsAreRefused) {
    auto unknown = call(json("save_file_x", "{}"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_NE(unknown.body.find("not found"), std::string::npos);
    EXPECT_EQ(call(json("WRITE", "{}")).status, 404);  // names match exactly
    // A leading slash is not stripped, so a path-style name does not match either.
    EXPECT_EQ(call(json("/write", "{}")).status, 404);
    auto get = json("write", "");
    get.method = "GET";
    // For a known command the method is checked, so GET on write yields 405 rather than 404.
    EXPECT_EQ(call(get).status, 405);
    EXPECT_EQ(writes, 0);
}

TEST_F(Bridge, EveryRequestGetsOneAnswer) {
    const auto thrown = call(json("throws", "{}"));
    EXPECT_EQ(thrown.status, 500);
    EXPECT_NE(thrown.body.find("boom"), std::string::npos);
    EXPECT_EQ(call(json("forgets", "{}")).status, 500);  // a dropped reply still answers
}

TEST_F(Bridge, SetPaymentEmbedArguments) {
    EXPECT_EQ(call(json("set_payment_embed", R"({"active":true})")).body, "null");
    EXPECT_TRUE(state.payment_embed_active);
    EXPECT_EQ(call(json("set_payment_embed", R"({"active":false})")).status, 200);
    EXPECT_FALSE(state.payment_embed_active);
    // Only a JSON object with a boolean "active" is accepted. Missing keys, strings, numbers,
    // arrays, invalid text and an empty body each yield 400.
    for (const char* bad : {"{}", R"({"active":"true"})", R"({"active":1})", "[true]", "not json", ""}) {
        EXPECT_EQ(call(json("set_payment_embed", bad)).status, 400) << bad;
    }
    // The refused calls left the flag where the last accepted call set it.
    EXPECT_FALSE(state.payment_embed_active);
}

TEST_F(Bridge, PushPluginDesktopAnswers) {
    // The status answer is parsed and compared as JSON, so key order and spacing do not matter.
    const auto status = nlohmann::json::parse(call(json("domusvera-push/status", "")).body);
    EXPECT_EQ(status, (nlohmann::json{{"available", false}, {"provider", nullptr}, {"permission", "unsupported"}}));
    // On desktop, each of these push commands answers 200 with a JSON null body.
    for (const char* name : {"request_permission", "get_token", "take_launch", "clear_delivered", "delete_token"}) {
        const auto answer = call(json(std::string("domusvera-push/") + name, ""));
        EXPECT_EQ(answer.status, 200) << name;
        EXPECT_EQ(answer.body, "null") << name;
    }
    EXPECT_EQ(call(json("domusvera-push/set_badge", R"({"count":3})")).body, "null");
    // set_badge needs an integer count, so a missing, fractional or string count is refused with
    // 400.
    for (const char* bad : {"{}", R"({"count":1.5})", R"({"count":"3"})", ""})
        EXPECT_EQ(call(json("domusvera-push/set_badge", bad)).status, 400) << bad;
}
