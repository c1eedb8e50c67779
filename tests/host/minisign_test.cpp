// minisign verification: signatures made here with libsodium in both forms ("Ed" over the data,
// "ED" over its BLAKE2b-512 hash), and, when the minisign tool is installed, by the tool itself.
#include "platform/updater/minisign.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace updater = domusvera::updater;

namespace {

// Uses the standard base64 alphabet with padding, as minisign files do.
std::string b64(const std::vector<unsigned char>& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// A key pair made for one test; the secret key lives only in memory.
struct KeyPair {
    // The key id is copied into both the key line and the signature line, and it is random, so two
    // KeyPairs differ.
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};

    // libsodium's sodium_init returns 0 on first success and 1 if already initialized, so both
    // pass. It must come before key generation and randombytes.
    KeyPair() {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk.data(), sk.data());
        randombytes_buf(id.data(), id.size());
    }
    std::string public_file() const {
        // The key line holds the "Ed" tag, the 8-byte id and the 32-byte public key: 42 bytes,
        // which is 56 base64 characters.
        std::vector<unsigned char> raw{'E', 'd'};
        raw.insert(raw.end(), id.begin(), id.end());
        raw.insert(raw.end(), pk.begin(), pk.end());
        // As the tool writes it: the key id in upper-case hex, last byte first.
        char hex[17];
        // Each snprintf writes two digits plus a NUL into the next slot, and the last NUL lands in
        // hex[16].
        for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02X", id[7 - i]);
        return "untrusted comment: minisign public key " + std::string(hex) + "\n" + b64(raw) + "\n";
    }
    // The build's form: the public key file, base64-encoded.
    std::string build_setting() const {
        const auto file = public_file();
        return b64(std::vector<unsigned char>(file.begin(), file.end()));
    }
    std::string sign(std::string_view data, bool prehash, std::string trusted = "timestamp:1 file:pachet") const {
        std::vector<unsigned char> message(data.begin(), data.end());
        // The ED form signs the 64-byte BLAKE2b hash of the data (crypto_generichash_BYTES_MAX).
        // The Ed form signs the raw bytes.
        if (prehash) {
            std::vector<unsigned char> hash(crypto_generichash_BYTES_MAX);
            crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
            message = hash;
        }
        std::array<unsigned char, 64> sig{};
        crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), sk.data());
        // The signature line holds the two-byte tag, the key id and the 64-byte signature.
        std::vector<unsigned char> line{'E', static_cast<unsigned char>(prehash ? 'D' : 'd')};
        line.insert(line.end(), id.begin(), id.end());
        line.insert(line.end(), sig.begin(), sig.end());
        // The global signature covers the data signature followed by the trusted comment text, so
        // editing that comment breaks it.
        std::vector<unsigned char> global(sig.begin(), sig.end());
        global.insert(global.end(), trusted.begin(), trusted.end());
        std::array<unsigned char, 64> global_sig{};
        crypto_sign_detached(global_sig.data(), nullptr, global.data(), global.size(), sk.data());
        // The four lines follow minisign's layout: untrusted comment, base64 signature line,
        // trusted comment line, base64 global signature.
        return "untrusted comment: signature from minisign secret key\n" + b64(line) + "\ntrusted comment: " +
               trusted + "\n" + b64(std::vector<unsigned char>(global_sig.begin(), global_sig.end())) + "\n";
    }
};

std::string base64_of(const std::string& text) {
    return b64(std::vector<unsigned char>(text.begin(), text.end()));
}

// At about 100 KB, the package contains the flipped byte at 50000 and is longer than the 1000-byte
// truncation.
const std::string kPackage = "domusvera 1.0.9\n" + std::string(100000, 'x');

// Reduces verify_text's optional error to its message, or nullopt when the signature verifies.
std::optional<std::string> check(const std::string& key, const std::string& signature, std::string_view data) {
    auto error = updater::verify_text(key, signature, data);
    if (!error) return std::nullopt;
    return error->message;
}

TEST(Minisign, TheBuildSettingIsTheBase64PublicKeyFileOf152Characters) {
    KeyPair keys;
    EXPECT_EQ(keys.build_setting().size(), 152u) << "the key file with the tool's comment";
    EXPECT_TRUE(std::holds_alternative<updater::PublicKey>(updater::parse_public_key(keys.build_setting())));
}

TEST(Minisign, GoodSignaturesVerifyInEveryForm) {
    KeyPair keys;
    for (bool prehash : {false, true}) {
        const auto signature = keys.sign(kPackage, prehash);
        SCOPED_TRACE(prehash ? "ED (prehashed)" : "Ed (legacy)");
        // The same signature is accepted in three pairings: base64 of the whole file with the
        // build-setting key, plain text with the key file, and plain text with only the key's
        // base64 line.
        EXPECT_EQ(check(keys.build_setting(), base64_of(signature), kPackage), std::nullopt);
        EXPECT_EQ(check(keys.public_file(), signature, kPackage), std::nullopt) << "both as plain text";
        // Drops the comment line and keeps the base64 key line with its newline.
        const auto key_line = keys.public_file().substr(keys.public_file().find('\n') + 1);
        EXPECT_EQ(check(key_line, signature, kPackage), std::nullopt) << "the key line alone";
    }
    EXPECT_EQ(check(keys.build_setting(), keys.sign("", true), ""), std::nullopt) << "an empty file";
}

TEST(Minisign, RefusesTamperedWrongKeyAndForgedComments) {
    KeyPair keys;
    KeyPair other;
    // The copy shares other's secret key but carries the build key's id. The id check passes, and
    // the signature check then fails.
    KeyPair impostor = other;
    impostor.id = keys.id;  // another key that claims the build key's id
    std::string tampered = kPackage;
    // Flips the low bit of one byte in the middle of the package.
    tampered[50000] ^= 1;

    struct Case {
        const char* name;
        std::string signature;
        std::string data;
        const char* expected;  // a piece of the message
    };
    for (bool prehash : {false, true}) {
        std::string forged_comment = keys.sign(kPackage, prehash, "timestamp:1 file:pachet");
        // The comment is edited after signing, and both signatures are left as they were. 11 is
        // the length of "file:pachet".
        forged_comment.replace(forged_comment.find("file:pachet"), 11, "file:altceva");
        const std::vector<Case> cases = {
            {"one flipped bit in the package", keys.sign(kPackage, prehash), tampered, "nu se potrivește"},
            {"a truncated package", keys.sign(kPackage, prehash), kPackage.substr(0, 1000), "nu se potrivește"},
            {"signed by another key", other.sign(kPackage, prehash), kPackage, "altă cheie"},
            {"another key with the build key's id", impostor.sign(kPackage, prehash), kPackage, "nu se potrivește"},
            {"a changed trusted comment", forged_comment, kPackage, "comentariul de încredere"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (prehash ? " (ED)" : " (Ed)"));
            const auto error = check(keys.build_setting(), base64_of(c.signature), c.data);
            ASSERT_TRUE(error.has_value());
            // Every refusal message starts with "signature: ", which rfind at position 0 confirms.
            EXPECT_EQ(error->rfind("signature: ", 0), 0u) << *error;
            // A different id gives the other-key message, while the same id with a different key
            // gives the mismatch message.
            EXPECT_NE(error->find(c.expected), std::string::npos) << *error;
        }
    }
}

TEST(Minisign, MalformedKeysAndSignaturesAreRefusedWithAMessage) {
    KeyPair keys;
    const auto good = keys.sign(kPackage, true);
    auto wrong_algorithm = good;
    {
        // Re-encode the signature line with an unknown algorithm tag.
        auto parsed = std::get<updater::Signature>(updater::parse_signature(good));
        // The key id and signature are kept from the parsed good signature, so only the two-byte
        // tag differs.
        std::vector<unsigned char> line{'X', 'X'};
        line.insert(line.end(), parsed.key_id.begin(), parsed.key_id.end());
        line.insert(line.end(), parsed.signature.begin(), parsed.signature.end());
        // Replaces the second line, the base64 signature line, in place. start points just past
        // the first newline.
        const auto start = good.find('\n') + 1;
        wrong_algorithm.replace(start, good.find('\n', start) - start, b64(line));
    }
    // The "no trusted comment" cut searches from offset 20 because "untrusted comment:" already
    // contains "trusted comment:" at offset 2.
    const std::vector<std::pair<const char*, std::string>> signatures = {
        {"empty", ""},
        {"not base64", "%%%%"},
        {"only the comment", "untrusted comment: x\n"},
        {"no trusted comment", good.substr(0, good.find("trusted comment:", 20))},
        {"unknown algorithm", wrong_algorithm},
    };
    for (const auto& [name, signature] : signatures) {
        SCOPED_TRACE(name);
        const auto error = check(keys.build_setting(), signature, kPackage);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->rfind("signature: ", 0), 0u);
    }
    // The keys tried are an empty string, a three-character line, a comment with no key line, and
    // a file whose key line is far shorter than a key line.
    for (const std::string& key : std::vector<std::string>{"", "RWQ", "untrusted comment: only\n", base64_of("untrusted comment: x\nAAAA\n")}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(check(key, good, kPackage).has_value());
    }
}

// The minisign tool's own files, when the tool is installed: both signature forms.
TEST(Minisign, VerifiesFilesMadeByTheMinisignTool) {
    // The test runs only when the tool is at this fixed path.
    if (!std::filesystem::exists("/usr/bin/minisign")) GTEST_SKIP() << "minisign is not installed";
    // mkdtemp replaces the XXXXXX in place, so pattern then names the created directory.
    char pattern[] = "/tmp/dv-minisign-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir(pattern);
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::ofstream(dir / "pkg") << kPackage;
    const std::string d = dir.string();
    // Key generation must succeed before any signing. The tool's output is discarded.
    ASSERT_EQ(std::system(("/usr/bin/minisign -G -W -f -p " + d + "/k.pub -s " + d + "/k.key >/dev/null 2>&1").c_str()), 0);
    // Default signing produces the ED form, and -t sets its trusted comment.
    ASSERT_EQ(std::system(("/usr/bin/minisign -S -s " + d + "/k.key -m " + d + "/pkg -x " + d +
                           "/pkg.ED.minisig -t 'domusvera 1.0.9' >/dev/null 2>&1").c_str()), 0);
    // If legacy signing fails, only the Ed check below is skipped.
    const bool legacy = std::system(("/usr/bin/minisign -S -l -s " + d + "/k.key -m " + d + "/pkg -x " + d +
                                     "/pkg.Ed.minisig >/dev/null 2>&1").c_str()) == 0;
    // The key file is base64-encoded like the build setting. The ED signature is tried encoded and
    // the Ed one as plain text.
    const auto key = base64_of(read(dir / "k.pub"));
    EXPECT_EQ(check(key, base64_of(read(dir / "pkg.ED.minisig")), kPackage), std::nullopt);
    if (legacy) {
        EXPECT_EQ(check(key, read(dir / "pkg.Ed.minisig"), kPackage), std::nullopt);
    }
    // Appending one byte to the data must fail verification.
    EXPECT_TRUE(check(key, read(dir / "pkg.ED.minisig"), kPackage + "!").has_value());
    std::filesystem::remove_all(dir);
}

}  // namespace
