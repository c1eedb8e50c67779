/*
 * Checks the file sink: write_streamed pulls a body through a ChunkReader into a buffer of the
 * given size and writes it to a path, returning std::nullopt on success or an error Response;
 * write_file writes a body held in memory. It also checks Router file-body commands, where a
 * target function picks a path or refuses, the body is written there, and a finish function runs
 * on the path. file_body_command decides which requests may stream. pieces() fakes a reader that
 * returns short reads and can fail at a given point.
 */
#include "ipc/file_sink.h"
#include "ipc/router.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace ipc = domusvera::ipc;
namespace fs = std::filesystem;
using domusvera::testing::read_all;

namespace {

// A body handed out in pieces of at most `piece` bytes, failing after `fail_after` bytes if set.
ipc::ChunkReader pieces(const std::string& body, std::size_t piece, std::optional<std::size_t> fail_after = {}) {
    // The offset lives in a shared_ptr because the lambda's call operator is const and copies of
    // the reader must share one position.
    auto offset = std::make_shared<std::size_t>(0);
    return [=](char* buffer, std::size_t size) -> std::optional<std::size_t> {
        // Fails on the first call made once fail_after bytes have been handed out; with pieces of
        // 1000 and fail_after 2000, the third call fails.
        if (fail_after && *offset >= *fail_after) return std::nullopt;
        // Gives the smallest of the room asked for, the piece limit and what is left, so the
        // result is 0 once the body is used up.
        const std::size_t n = std::min({size, piece, body.size() - *offset});
        std::copy_n(body.data() + *offset, n, buffer);
        *offset += n;
        return n;
    };
}

class FileSink : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("domusvera-sink-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

}  // namespace

TEST_F(FileSink, StreamsEveryByteWhateverTheChunking) {
    std::string body(10'000, '\0');
    // A repeating pattern that includes NUL bytes, so a dropped, doubled or reordered byte changes
    // the result.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
    struct Case {
        const char* name;
        std::string body;
        std::size_t buffer;
        std::size_t piece;
    };
    const Case cases[] = {
        {"empty body", "", 64, 64},
        {"body smaller than the buffer", "abc", 64, 64},
        {"reader gives less than asked", body, 4096, 100},
        {"body an exact multiple of the buffer", body.substr(0, 8192), 4096, 4096},
        {"buffer of one byte", body.substr(0, 300), 1, 1},
    };
    for (const auto& c : cases) {
        const auto path = root / "out.pdf";
        // The longer old content checks that the file is truncated, not overwritten in place.
        std::ofstream(path) << "an older, longer file that must be replaced entirely ..........";
        // Success is reported as an empty optional, so false here means no error.
        EXPECT_FALSE(ipc::write_streamed(path, pieces(c.body, c.piece), c.buffer)) << c.name;
        EXPECT_EQ(read_all(path), c.body) << c.name;
    }
}

TEST_F(FileSink, FailuresSayWhyAndLeaveNoHalfFile) {
    const auto path = root / "out.pdf";
    // 5000 bytes read 1000 at a time succeed twice and then fail, which gives a 400 and removes
    // the partly written file.
    auto answer = ipc::write_streamed(path, pieces(std::string(5000, 'x'), 1000, 2000), 1000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(answer->body, "Cererea nu a putut fi citită.");
    EXPECT_FALSE(fs::exists(path)) << "the half-read body was left behind";

    // A directory where the file should go makes write_file fail with 500, and the directory
    // itself must not be deleted while cleaning up.
    fs::create_directories(root / "busy.pdf");  // a folder where the file should go
    answer = ipc::write_file(root / "busy.pdf", "x");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_EQ(answer->body.rfind("Nu am putut scrie fișierul: ", 0), 0u) << answer->body;
    EXPECT_TRUE(fs::is_directory(root / "busy.pdf")) << "what was in the way must stay";
}

// Writes to /dev/full fail with ENOSPC; the system text must reach the body, and cleanup must not
// remove the device node.
TEST_F(FileSink, AFullDeviceIsReportedAndNeverRemoved) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const auto answer = ipc::write_streamed("/dev/full", pieces(std::string(4096, 'x'), 4096), 1024);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_NE(answer->body.find("No space left on device"), std::string::npos) << answer->body;
    EXPECT_TRUE(fs::exists("/dev/full"));
}

// A file-body command given its body in memory (the router's own path) behaves like the
// streamed one: the target decides, the body is written, then finish runs.
TEST_F(FileSink, RouterFileBodyCommandInMemoryAndItsStreamingGate) {
    ipc::Router router;
    std::vector<fs::path> finished;
    router.add_file_body("keep", {
        [this](const ipc::Request& r) -> std::variant<fs::path, ipc::Response> {
            if (r.header("x-filename") == "refuse") return ipc::Response::error(400, "Tip de fișier nepermis.");
            return root / "kept.bin";
        },
        [&](const ipc::Request&, const fs::path& path) {
            finished.push_back(path);
            return ipc::Response::null();
        },
    });
    // Builds a request that passes every streaming condition by default; each argument lets one
    // case break exactly one condition.
    auto request = [](std::string command, std::string name, std::string type = "application/octet-stream",
                      std::string origin = "dvapp://localhost", bool main_view = true, std::string method = "POST") {
        ipc::Request r;
        r.command = std::move(command);
        r.method = std::move(method);
        r.origin = std::move(origin);
        r.from_main_view = main_view;
        r.headers["content-type"] = std::move(type);
        r.headers["x-filename"] = std::move(name);
        r.body = "bytes";
        return r;
    };
    // Expects dispatch to reply before it returns; value() throws if no reply was given.
    auto call = [&](const ipc::Request& r) {
        std::optional<ipc::Response> answer;
        router.dispatch(r, ipc::Reply([&](ipc::Response a) { answer = std::move(a); }));
        return answer.value();
    };

    // A refusal from the target is passed back as the answer, and then nothing is written and
    // finish never runs.
    EXPECT_EQ(call(request("keep", "refuse")).body, "Tip de fișier nepermis.");
    EXPECT_FALSE(fs::exists(root / "kept.bin"));
    EXPECT_TRUE(finished.empty());

    // Response::null() answers with 200, and finish receives the exact path the target chose.
    EXPECT_EQ(call(request("keep", "a.pdf")).status, 200);
    EXPECT_EQ(read_all(root / "kept.bin"), "bytes");
    EXPECT_EQ(finished, std::vector<fs::path>{root / "kept.bin"});

    struct Gate {
        const char* name;
        ipc::Request request;
        bool streamed;
    };
    // Streaming applies only to a registered file-body command that is sent as a POST with
    // octet-stream bytes from the app origin in the main view; each case changes one of these.
    const Gate gates[] = {
        {"bytes from the app's page", request("keep", "a.pdf"), true},
        {"another command", request("other", "a.pdf"), false},
        {"JSON arguments", request("keep", "a.pdf", "application/json"), false},
        {"foreign origin", request("keep", "a.pdf", "application/octet-stream", "https://pay.example"), false},
        {"a frame of the app origin in another view", request("keep", "a.pdf", "application/octet-stream", "dvapp://localhost", false), false},
        {"not a POST", request("keep", "a.pdf", "application/octet-stream", "dvapp://localhost", true, "GET"), false},
    };
    for (const auto& g : gates) EXPECT_EQ(router.file_body_command(g.request) != nullptr, g.streamed) << g.name;
}
