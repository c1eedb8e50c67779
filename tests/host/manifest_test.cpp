// Update manifests: what is read from a good answer, and malformed answers refused with a message.
#include "platform/updater/manifest.h"

#include <gtest/gtest.h>

namespace updater = domusvera::updater;

namespace {

// These keys are tried in order against the "platforms" map. The first key present supplies url
// and signature.
const std::vector<std::string> kFolderKeys = {"linux-x86_64-folder", "linux-x86_64"};

TEST(Manifest, ReadsAGoodAnswer) {
    // The unknown "extra" field is accepted rather than refused.
    const auto parsed = updater::parse_manifest(R"({
        "version": "1.0.9", "notes": "Reparații", "pub_date": "2026-12-01T10:00:00+02:00",
        "url": "https://app.domusvera.ro/d/domusvera-1.0.9.tar.gz", "signature": "c2ln", "required": true,
        "extra": 1})", kFolderKeys);
    // gtest evaluates the streamed message only when the assertion fails, so std::get on the error
    // side runs only when the error is what the result holds.
    ASSERT_TRUE(std::holds_alternative<updater::Manifest>(parsed)) << std::get<updater::ManifestError>(parsed).message;
    const auto& m = std::get<updater::Manifest>(parsed);
    EXPECT_EQ(m.version, "1.0.9");
    EXPECT_EQ(m.notes, "Reparații");
    EXPECT_EQ(m.pub_date, "2026-12-01T10:00:00+02:00");
    EXPECT_EQ(m.url, "https://app.domusvera.ro/d/domusvera-1.0.9.tar.gz");
    EXPECT_EQ(m.signature, "c2ln");
    EXPECT_TRUE(m.required);
    EXPECT_EQ(m.raw["extra"], 1) << "the raw answer is kept whole for the interface";
}

TEST(Manifest, PicksThePackageOfThisKindOfInstall) {
    // The top-level url and signature are the fallback. An entry under "platforms" whose key
    // matches overrides them.
    const std::string body = R"({"version": "1.1.0", "url": "https://x/top.tar.gz", "signature": "top",
        "platforms": {"linux-x86_64-deb": {"url": "https://x/p.deb", "signature": "deb"},
                      "linux-x86_64": {"url": "https://x/p.tar.gz", "signature": "generic"}}})";
    struct Case { std::vector<std::string> keys; const char* signature; };
    // Traced: the deb keys find "linux-x86_64-deb" first. The folder keys miss their "-folder" key
    // and fall to "linux-x86_64". The aarch64 keys match nothing, which leaves the top-level
    // "top".
    for (const auto& c : {Case{{"linux-x86_64-deb", "linux-x86_64"}, "deb"},
                          Case{kFolderKeys, "generic"},
                          Case{{"linux-aarch64-folder", "linux-aarch64"}, "top"}}) {
        const auto parsed = updater::parse_manifest(body, c.keys);
        ASSERT_TRUE(std::holds_alternative<updater::Manifest>(parsed));
        EXPECT_EQ(std::get<updater::Manifest>(parsed).signature, c.signature) << c.keys.front();
    }
    EXPECT_FALSE(std::get<updater::Manifest>(updater::parse_manifest(body, kFolderKeys)).required)
        << "a missing `required` is false";
}

TEST(Manifest, RefusesMalformedAnswers) {
    struct Case { const char* name; const char* body; const char* expected; };
    // Each case breaks one field, and expected is a fragment of the message that names that field
    // or its rule. The last case shows that a platform entry must be an object even when the top
    // level lacks url and signature.
    const Case cases[] = {
        {"an HTML page", "<html>eroare</html>", "nu este JSON"},
        {"empty", "", "nu este JSON"},
        {"a list", R"([{"version": "1.0.9"}])", "obiect JSON"},
        {"no version", R"({"url": "https://x/a.tar.gz", "signature": "s"})", "„version”"},
        {"a number as version", R"({"version": 109, "url": "https://x/a.tar.gz", "signature": "s"})", "„version”"},
        {"a version that is not one", R"({"version": "ultima", "url": "https://x/a.tar.gz", "signature": "s"})", "1.2.3"},
        {"no address", R"({"version": "1.0.9", "signature": "s"})", "„url”"},
        {"a file address", R"({"version": "1.0.9", "url": "file:///etc/passwd", "signature": "s"})", "http sau https"},
        {"an address with blanks", R"({"version": "1.0.9", "url": "https://x/a b.tar.gz", "signature": "s"})", "http sau https"},
        {"no signature", R"({"version": "1.0.9", "url": "https://x/a.tar.gz"})", "„signature”"},
        {"an empty signature", R"({"version": "1.0.9", "url": "https://x/a.tar.gz", "signature": ""})", "„signature”"},
        {"required as text", R"({"version": "1.0.9", "url": "https://x/a.tar.gz", "signature": "s", "required": "true"})", "„required”"},
        {"notes as a list", R"({"version": "1.0.9", "url": "https://x/a.tar.gz", "signature": "s", "notes": []})", "„notes”"},
        {"platforms as a list", R"({"version": "1.0.9", "url": "https://x/a.tar.gz", "signature": "s", "platforms": []})", "„platforms”"},
        {"a platform entry as text", R"({"version": "1.0.9", "platforms": {"linux-x86_64": "https://x"}})", "nu este un obiect"},
    };
    for (const auto& c : cases) {
        // The folder keys are passed here as well, so the last case reaches its "linux-x86_64"
        // entry.
        const auto parsed = updater::parse_manifest(c.body, kFolderKeys);
        ASSERT_TRUE(std::holds_alternative<updater::ManifestError>(parsed)) << c.name;
        const auto& message = std::get<updater::ManifestError>(parsed).message;
        // Every refusal carries a shared phrase, besides the case-specific fragment checked next.
        EXPECT_NE(message.find("nu este valid"), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    }
}

}  // namespace
