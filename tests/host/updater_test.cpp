// The updater's decisions: version order, the endpoint's placeholders, the kind of install, and
// the folder install itself on real archives.
#include "platform/updater/endpoint.h"
#include "platform/updater/folder_install.h"
#include "platform/updater/install_plan.h"
#include "platform/updater/version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace updater = domusvera::updater;
namespace fs = std::filesystem;

namespace {

// Components compare as numbers, so "1.0.10" beats "1.0.9", and a missing component counts as
// zero, so "1.0" is not newer than "1.0.0". A leading 'v' is accepted. A pre-release sorts below
// its release, and pre-release tags compare with each other, so "rc.1" beats "beta.2". A malformed
// string on either side gives false, never an update. That covers an empty component, a trailing
// dot, dash or space, five components, and a component too large.
TEST(UpdaterVersion, OrdersReleases) {
    struct Case { const char* offered; const char* running; bool newer; };
    const Case cases[] = {
        {"1.0.9", "1.0.8", true},     {"1.0.8", "1.0.8", false},   {"1.0.7", "1.0.8", false},
        {"1.0.10", "1.0.9", true},    {"1.1", "1.0.8", true},      {"1.0", "1.0.0", false},
        {"2.0.0", "1.99.99", true},   {"v1.0.9", "1.0.8", true},   {"1.0.9-beta.1", "1.0.8", true},
        {"1.0.9-beta.1", "1.0.9", false}, {"1.0.9", "1.0.9-beta.1", true}, {"1.0.9-rc.1", "1.0.9-beta.2", true},
        {"", "1.0.8", false},         {"1..9", "1.0.8", false},    {"1.0.9.", "1.0.8", false},
        {"1.0.9-", "1.0.8", false},   {"1.0.x", "1.0.8", false},   {"-1.0.9", "1.0.8", false},
        {"1.0.9 ", "1.0.8", false},   {"1.2.3.4.5", "1.0.8", false}, {"9999999999.0", "1.0.8", false},
        {"1.0.9", "nimic", false},
    };
    for (const auto& c : cases) EXPECT_EQ(updater::is_newer(c.offered, c.running), c.newer) << c.offered << " vs " << c.running;
}

// Placeholders are matched whether written literally or percent-encoded, with hex digits in either
// case. Unknown names and unbalanced braces stay as written, and a pattern with no placeholders
// passes through unchanged.
TEST(UpdaterEndpoint, FillsThePlaceholders) {
    const updater::EndpointValues values{"linux", "x86_64", "1.0.8"};
    struct Case { const char* pattern; const char* expected; };
    const Case cases[] = {
        {"https://app.domusvera.ro/desktop/updates/{{target}}/{{arch}}/{{current_version}}",
         "https://app.domusvera.ro/desktop/updates/linux/x86_64/1.0.8"},
        {"http://127.0.0.1:8787/desktop/updates/%7B%7Btarget%7D%7D/%7b%7barch%7d%7d/%7B%7Bcurrent_version%7D%7D",
         "http://127.0.0.1:8787/desktop/updates/linux/x86_64/1.0.8"},
        {"https://x/u?v={{current_version}}&t={{target}}", "https://x/u?v=1.0.8&t=linux"},
        {"https://x/{{unknown}}/{target}/{{arch}", "https://x/{{unknown}}/{target}/{{arch}"},
        {"https://x/static.json", "https://x/static.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(updater::expand_endpoint(c.pattern, values), c.expected) << c.pattern;
    // Values are percent-encoded when inserted, so '/', '..', ' ' and '?' in a version cannot add
    // path segments or start a query.
    EXPECT_EQ(updater::expand_endpoint("https://x/{{current_version}}", {"linux", "x86_64", "1.0/../8 ?"}),
              "https://x/1.0%2F..%2F8%20%3F") << "a value stays one path segment";
    EXPECT_EQ(updater::endpoint_arch("x86_64"), "x86_64");
    // Only arm64 is renamed; other architecture names, such as i686, pass through unchanged.
    EXPECT_EQ(updater::endpoint_arch("arm64"), "aarch64");
    EXPECT_EQ(updater::endpoint_arch("i686"), "i686");
}

// With the second argument true, the kind is Folder. With false, a program under /usr/bin is
// Debian even when the path reaches it through "..". Any other location is Unsupported.
// folder_root drops the trailing bin/<program> to give the install's top folder.
TEST(UpdaterInstallPlan, ChoosesTheKindOfBuildAndItsPackage) {
    using K = updater::InstallKind;
    EXPECT_EQ(updater::install_kind("/home/ana/.local/opt/domusvera/bin/domusvera", true), K::Folder);
    EXPECT_EQ(updater::install_kind("/usr/bin/domusvera", false), K::Debian);
    EXPECT_EQ(updater::install_kind("/usr/local/../bin/domusvera", false), K::Debian);
    EXPECT_EQ(updater::install_kind("/work/main/build/bin/domusvera", false), K::Unsupported);
    EXPECT_EQ(updater::folder_root("/opt/dv/domusvera/bin/domusvera"), fs::path("/opt/dv/domusvera"));

    // The key that names the package kind comes before the plain platform key.
    EXPECT_EQ(updater::platform_keys("linux", "x86_64", K::Debian),
              (std::vector<std::string>{"linux-x86_64-deb", "linux-x86_64"}));
    // The package extension is checked with any query or fragment ignored, and it must suit the
    // kind. An Unsupported kind accepts no package.
    struct Case { K kind; const char* url; bool ok; };
    const Case cases[] = {
        {K::Folder, "https://x/domusvera-1.0.9.tar.gz", true}, {K::Folder, "https://x/a.tgz?sig=1", true},
        {K::Folder, "https://x/domusvera_1.0.9_amd64.deb", false}, {K::Debian, "https://x/d_1.0.9_amd64.deb#x", true},
        {K::Debian, "https://x/d.tar.gz", false}, {K::Unsupported, "https://x/d.tar.gz", false},
    };
    for (const auto& c : cases) {
        const auto error = updater::check_package_url(c.kind, c.url);
        EXPECT_EQ(!error.has_value(), c.ok) << c.url;
        if (error) {
            // rfind with position 0 tests for a prefix: every refusal must start with "install: ".
            EXPECT_EQ(error->rfind("install: ", 0), 0u);
        }
    }
    // Only the first line of the marker text counts, with surrounding blanks and a CRLF ending
    // trimmed.
    EXPECT_EQ(updater::marker_version("1.0.9\nfolder\n"), "1.0.9");
    EXPECT_EQ(updater::marker_version("  1.0.9 \r\n"), "1.0.9");
    // The package path comes back normalised: "/tmp/x/../d.deb" becomes "/tmp/d.deb". The command
    // starts with pkexec.
    const auto command = updater::debian_install_command("/tmp/x/../d.deb");
    EXPECT_EQ(command.front(), "/usr/bin/pkexec");
    EXPECT_EQ(command.back(), "/tmp/d.deb");
    EXPECT_EQ(command[command.size() - 2], "--") << "the file name is never read as an option";
}

// A folder install and archives of other builds, made with tar in a temporary folder.
class FolderInstall : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs a writable array ending in XXXXXX, which it replaces in place. That is why
        // pattern is a char array, not a string literal.
        char pattern[] = "/tmp/dv-folder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        root = dir / "install" / "domusvera";
        // Each test starts from an installed build 1.0.8 whose program file holds "old", so a
        // refused install can be detected by reading "old" back.
        make_build(root, "1.0.8", "old");
    }
    // remove_all clears the install, the source folders and the archives together, since all of
    // them live under dir.
    void TearDown() override { fs::remove_all(dir); }

    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A build is the program, the version marker the installer reads, and one extra file used to
    // see that the rest of the tree was replaced.
    static void make_build(const fs::path& at, const std::string& version, const std::string& program) {
        write(at / "bin" / "domusvera", program);
        write(at / updater::kFolderMarker, version + "\n");
        write(at / "share" / "note.txt", "build " + version);
    }
    // An archive whose top folder is built by `fill`.
    fs::path archive(const std::string& name, const std::function<void(const fs::path&)>& fill) {
        // Each archive gets its own source folder, so archives built in the same test do not mix
        // their files.
        const fs::path source = dir / ("src-" + name);
        fill(source / "domusvera");
        const fs::path out = dir / (name + ".tar.gz");
        // Thanks to -C, the archive holds just one top folder, named like the install folder, with
        // no temporary path in front.
        EXPECT_EQ(std::system(("tar -czf '" + out.string() + "' -C '" + source.string() + "' domusvera").c_str()), 0);
        return out;
    }
    // The install's parent folder is listed, so any staging or backup folder the installer leaves
    // beside the install shows up as an extra name.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root.parent_path())) names.push_back(entry.path().filename());
        return names;
    }
    fs::path dir, root;
};

TEST_F(FolderInstall, ReplacesTheFolderWithTheNewBuild) {
    const auto package = archive("new", [](const fs::path& at) { make_build(at, "1.0.9", "new"); });
    // A nullopt result means success; the new build's files must then be in place at the same
    // root.
    EXPECT_EQ(updater::install_folder(root, package, "1.0.9"), std::nullopt);
    EXPECT_EQ(read(root / "bin" / "domusvera"), "new");
    EXPECT_EQ(read(root / "share" / "note.txt"), "build 1.0.9");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"domusvera"}) << "no staging folder or old build left";
}

// Each refusal must leave the old program in place and no extra folders behind. The error is
// checked only for a substring: for a wrong version, that is the version found in the archive.
TEST_F(FolderInstall, RefusesArchivesThatAreNotTheOfferedBuildAndChangesNothing) {
    struct Case { const char* name; fs::path package; const char* expected; };
    const Case cases[] = {
        {"another version", archive("older", [](const fs::path& at) { make_build(at, "1.0.7", "older"); }), "1.0.7"},
        {"no program", archive("empty", [](const fs::path& at) { write(at / updater::kFolderMarker, "1.0.9\n"); }),
         "nu conține programul"},
        {"not an archive", [&] { write(dir / "junk.tar.gz", "not gzip"); return dir / "junk.tar.gz"; }(),
         "nu a putut fi despachetată"},
        {"missing file", dir / "absent.tar.gz", "nu a putut fi despachetată"},
    };
    for (const auto& c : cases) {
        // The cases run one after another on the same root, so a leftover from an earlier case
        // would make the later ones fail.
        const auto error = updater::install_folder(root, c.package, "1.0.9");
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_NE(error->find(c.expected), std::string::npos) << c.name << ": " << *error;
        EXPECT_EQ(read(root / "bin" / "domusvera"), "old") << c.name;
        EXPECT_EQ(leftovers(), std::vector<std::string>{"domusvera"}) << c.name;
    }
}

}  // namespace
