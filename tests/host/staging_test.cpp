/*
 * Tests staging of document bytes under a per-test temporary root. stage_bytes writes bytes into a
 * private folder and returns a token. place_staged later moves the file named by that token into
 * the domusvera-pdf folder under a cleaned name. Tokens must be 32 lower-case hex characters.
 * Paths, links and missing files are refused with 400 or 410, and the original file stays where it
 * was. The tests also cover the folder's permission, link and ownership checks, the clearing of
 * expired files, and a router command whose JSON arguments go through place_staged.
 */
#include "commands/staging.h"
#include "ipc/router.h"

#include "test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>

namespace dc = domusvera::commands;
namespace ipc = domusvera::ipc;
namespace fs = std::filesystem;
using domusvera::testing::read_all;

namespace {

class Staging : public ::testing::Test {
protected:
    // The root is named after the test so tests never share a folder, and it is cleared first in
    // case an earlier run left it behind.
    void SetUp() override {
        root = fs::temp_directory_path() / ("domusvera-staging-test-" + std::string(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // A failed staging fails the test and yields an empty token.
    std::string stage(const std::string& bytes) {
        auto token = dc::stage_bytes(root, bytes.data(), bytes.size());
        EXPECT_TRUE(token);
        return token.value_or("");
    }
    // The request has no origin or view, which is enough for calling place_staged directly. The
    // router test sets both.
    static ipc::Request args(nlohmann::json body) {
        ipc::Request r;
        r.command = "open_bytes";
        r.headers["content-type"] = "application/json";
        r.body = body.dump();
        return r;
    }
    fs::path root;
};

}  // namespace

TEST_F(Staging, StagedBytesArePrivateAndTokensAreFresh) {
    std::set<std::string> tokens;
    // Twenty stagings must yield twenty distinct tokens.
    for (int i = 0; i < 20; ++i) tokens.insert(stage("%PDF-" + std::to_string(i)));
    EXPECT_EQ(tokens.size(), 20u);
    for (const auto& t : tokens) EXPECT_TRUE(dc::is_staging_token(t)) << t;
    // The staging folder has owner-only permissions, 0700.
    EXPECT_EQ(fs::status(dc::staging_folder(root)).permissions() & fs::perms::all, fs::perms::owner_all);
    // Empty input still creates a file, of size 0.
    const auto empty = stage("");
    EXPECT_EQ(fs::file_size(dc::staging_folder(root) / empty), 0u);

    // Refused inputs: empty, a path, upper-case hex, 31 and 33 characters, and a slash in place of
    // one digit.
    for (const char* bad : {"", "../../etc/passwd", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcde",
                            "0123456789abcdef0123456789abcdef0", "0123456789abcdef/123456789abcdef"})
        EXPECT_FALSE(dc::is_staging_token(bad)) << bad;
}

TEST_F(Staging, PlacingMovesTheFileUnderTheCleanedName) {
    const auto token = stage("Listă de plată");
    // The name is percent-decoded, and the decoded slash becomes an underscore:
    // "Lista%2003%2F2025.pdf" becomes "Lista 03_2025.pdf".
    auto placed = dc::place_staged(args({{"staged", token}, {"fileName", "Lista%2003%2F2025.pdf"}}), root);
    ASSERT_TRUE(std::holds_alternative<fs::path>(placed)) << std::get<ipc::Response>(placed).body;
    EXPECT_EQ(std::get<fs::path>(placed), root / "domusvera-pdf" / "Lista 03_2025.pdf");
    EXPECT_EQ(read_all(std::get<fs::path>(placed)), "Listă de plată");
    // Placing moves the file rather than copying it, so the token no longer names anything.
    EXPECT_FALSE(fs::exists(dc::staging_folder(root) / token));

    // Without a name the default one, replacing what was there.
    std::ofstream(root / "domusvera-pdf" / "document.pdf") << "older";
    // Without fileName the file goes to document.pdf, overwriting the one there.
    placed = dc::place_staged(args({{"staged", stage("newer")}}), root);
    ASSERT_TRUE(std::holds_alternative<fs::path>(placed));
    EXPECT_EQ(read_all(root / "domusvera-pdf" / "document.pdf"), "newer");
}

TEST_F(Staging, RefusalsMoveNothing) {
    const auto outside = root / "outside.pdf";
    std::ofstream(outside) << "not staged";
    fs::create_directories(dc::staging_folder(root));
    // This well-formed token is a symlink to a file outside the staging folder, and it is refused
    // as gone rather than followed.
    const std::string link_token = "0123456789abcdef0123456789abcdef";
    fs::create_symlink(outside, dc::staging_folder(root) / link_token);
    const std::string missing = "fedcba9876543210fedcba9876543210";

    struct Case {
        const char* name;
        nlohmann::json body;
        int status;
        std::string text;
    };
    // The bytes are staged under a real token, so the refusal comes from the .docx type.
    const std::string docx = stage("x");
    const Case cases[] = {
        {"no token", nlohmann::json::object(), 400, "Argument invalid: „staged” trebuie să fie un document pregătit."},
        {"a path instead of a token", {{"staged", "../outside.pdf"}}, 400, "Argument invalid: „staged” trebuie să fie un document pregătit."},
        {"a token that names nothing", {{"staged", missing}}, 410, std::string(dc::kStagedGoneText)},
        {"a token that is a link", {{"staged", link_token}, {"fileName", "a.pdf"}}, 410, std::string(dc::kStagedGoneText)},
        {"a refused type", {{"staged", docx}, {"fileName", "raport.docx"}}, 400, "Tip de fișier nepermis."},
    };
    for (const auto& c : cases) {
        const auto placed = dc::place_staged(args(c.body), root);
        ASSERT_TRUE(std::holds_alternative<ipc::Response>(placed)) << c.name;
        EXPECT_EQ(std::get<ipc::Response>(placed).status, c.status) << c.name;
        EXPECT_EQ(std::get<ipc::Response>(placed).body, c.text) << c.name;
    }
    EXPECT_FALSE(fs::exists(dc::staging_folder(root) / docx)) << "a refused document stays staged";
    // The symlink's target is left unchanged.
    EXPECT_EQ(read_all(outside), "not staged");
    EXPECT_FALSE(fs::exists(root / "domusvera-pdf" / "a.pdf"));
    EXPECT_FALSE(fs::exists(root / "domusvera-pdf" / "raport.docx"));
}

TEST_F(Staging, OnlyAPrivateFolderOfThisUserIsUsed) {
    // A folder left open to others is closed again.
    fs::create_directories(dc::staging_folder(root));
    // Opens the folder to everyone. Staging then closes it back to owner-only and still succeeds.
    fs::permissions(dc::staging_folder(root), fs::perms::all);
    EXPECT_TRUE(dc::stage_bytes(root, "x", 1));
    EXPECT_EQ(fs::status(dc::staging_folder(root)).permissions() & fs::perms::all, fs::perms::owner_all);

    // A link in its place (to a folder someone else reads) is never followed.
    const auto token = stage("%PDF");
    // The folder is replaced by a link to a folder that holds a file under a real token. Staging
    // and placing both refuse, and the target keeps its single planted file.
    fs::remove_all(dc::staging_folder(root));
    const auto elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / token) << "planted";
    fs::create_directory_symlink(elsewhere, dc::staging_folder(root));
    EXPECT_FALSE(dc::stage_bytes(root, "x", 1));
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
    const auto placed = dc::place_staged(args({{"staged", token}, {"fileName", "a.pdf"}}), root);
    ASSERT_TRUE(std::holds_alternative<ipc::Response>(placed));
    EXPECT_EQ(std::get<ipc::Response>(placed).body, dc::kStagedGoneText);
    EXPECT_FALSE(fs::exists(root / "domusvera-pdf" / "a.pdf"));

    // A folder owned by someone else (needs root to arrange).
    if (::geteuid() == 0) {
        fs::remove(dc::staging_folder(root));
        fs::create_directories(dc::staging_folder(root));
        // Gives the folder another owner, which only root can do, so staging must then fail.
        ASSERT_EQ(::chown(dc::staging_folder(root).c_str(), 12345, 12345), 0);
        EXPECT_FALSE(dc::stage_bytes(root, "x", 1));
    }
}

TEST_F(Staging, StaleStagedFilesAreCleared) {
    const auto old_token = stage("old");
    const auto new_token = stage("new");
    std::ofstream(dc::staging_folder(root) / "notes.txt") << "not ours";
    const auto now = fs::file_time_type::clock::now();
    // One token is backdated just past the lifetime. notes.txt is older still but survives, since
    // it is not named like a token.
    fs::last_write_time(dc::staging_folder(root) / old_token, now - dc::kStagedLifetime - std::chrono::seconds(1));
    fs::last_write_time(dc::staging_folder(root) / "notes.txt", now - std::chrono::hours(24));
    // Clearing takes the current time as an argument, so the test controls the cutoff.
    dc::clear_stale_staged(root, now);
    EXPECT_FALSE(fs::exists(dc::staging_folder(root) / old_token));
    EXPECT_TRUE(fs::exists(dc::staging_folder(root) / new_token));
    EXPECT_TRUE(fs::exists(dc::staging_folder(root) / "notes.txt"));
}

TEST_F(Staging, ARouterCommandTakesJsonArgumentsThroughItsOwnPath) {
    ipc::Router router;
    std::optional<fs::path> finished;
    // Three handlers: body-to-path, a finisher given the placed path, and a JSON step that calls
    // place_staged. The 200 answer and the finisher's path show that the JSON step ran, not the
    // 400 body step.
    router.add_file_body("open_bytes", {
        [](const ipc::Request&) -> std::variant<fs::path, ipc::Response> { return ipc::Response::error(400, "body"); },
        [&](const ipc::Request&, const fs::path& path) { finished = path; return ipc::Response::null(); },
        [this](const ipc::Request& r) { return dc::place_staged(r, root); },
    });
    auto request = args({{"staged", stage("%PDF")}, {"fileName", "a.pdf"}});
    // Sets the origin and view the router checks, since args leaves them empty.
    request.origin = "dvapp://localhost";
    request.from_main_view = true;
    // A JSON request gets no file-body command, so the router does not stream its body into a
    // file.
    EXPECT_EQ(router.file_body_command(request), nullptr) << "JSON is never streamed";
    std::optional<ipc::Response> answer;
    router.dispatch(request, ipc::Reply([&](ipc::Response r) { answer = std::move(r); }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    EXPECT_EQ(finished, root / "domusvera-pdf" / "a.pdf");
}
