/*
 * Parses minisign public keys and signature files and verifies data against them with libsodium.
 * Both parsers accept the file text or its base64 form through file_text, then decode fixed-size
 * binary lines. verify checks the key id, then the signature over the data or its BLAKE2b hash. It
 * then checks the global signature over the signature bytes followed by the trusted comment.
 * verify_text chains parsing and verification.
 */
#include "platform/updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace domusvera::updater {
namespace {

constexpr std::string_view kPrefix = "signature: ";

MinisignError error(std::string_view what) { return MinisignError{std::string(kPrefix) + std::string(what)}; }

bool sodium_ready() {
    // sodium_init runs once through the static initialiser; a failure is remembered, and every
    // later verify reports it.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    text = trim(text);
    // Base64 yields at most 3 bytes per 4 characters, and the +3 covers rounding; e.g. a
    // 56-character key line decodes to 42 bytes in a 45-byte buffer.
    std::vector<std::uint8_t> out(text.size() * 3 / 4 + 3);
    std::size_t length = 0;
    // The ORIGINAL variant with no ignored characters requires '=' padding, so embedded spaces or
    // line breaks make decoding fail.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

// Splits on '\n' and strips one trailing '\r'; a final newline adds no empty line, but blank lines
// in between stay as empty entries.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// A text that is not a minisign file itself may be one, base64-encoded.
std::string file_text(std::string_view text) {
    // Text starting with the comment line is used as is. Otherwise it is tried as base64, and the
    // decoded text is used only if it too starts with the comment line. Failing both, the trimmed
    // input passes on unchanged, e.g. a bare key line.
    const auto trimmed = trim(text);
    if (trimmed.starts_with("untrusted comment:")) return std::string(trimmed);
    if (auto decoded = base64_decode(trimmed)) {
        std::string inner(decoded->begin(), decoded->end());
        if (trim(inner).starts_with("untrusted comment:")) return inner;
    }
    return std::string(trimmed);
}

}  // namespace

std::variant<PublicKey, MinisignError> parse_public_key(std::string_view text) {
    const std::string file = file_text(text);
    std::string_view key_line = trim(file);
    // A full key file carries the comment on line one and the key on line two; a bare base64 key
    // line skips this step.
    if (key_line.starts_with("untrusted comment:")) {
        const auto all = lines(key_line);
        if (all.size() < 2) return error("cheia publică de verificare este incompletă.");
        key_line = trim(all[1]);
    }
    const auto bytes = base64_decode(key_line);
    // 42 bytes: two algorithm bytes, the 8-byte key id and the 32-byte Ed25519 key.
    if (!bytes || bytes->size() != 42) return error("cheia publică de verificare nu are forma minisign.");
    if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') return error("cheia publică folosește un algoritm necunoscut.");
    PublicKey key;
    std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
    std::copy_n(bytes->begin() + 10, 32, key.key.begin());
    return key;
}

std::variant<Signature, MinisignError> parse_signature(std::string_view text) {
    const std::string file = file_text(text);
    const auto all = lines(file);
    // The lines must be: untrusted comment, signature, trusted comment, global signature; lines
    // after the fourth are ignored.
    if (all.size() < 4 || !all[0].starts_with("untrusted comment:"))
        return error("semnătura pachetului nu are forma minisign.");
    const auto sig = base64_decode(all[1]);
    if (!sig || sig->size() != 74) return error("semnătura pachetului nu are forma minisign.");
    Signature signature;
    // "Ed" signs the data itself and "ED" signs its BLAKE2b-512 hash; the 74 bytes are 2 + 8 + 64.
    if ((*sig)[0] == 'E' && (*sig)[1] == 'd') signature.prehashed = false;
    else if ((*sig)[0] == 'E' && (*sig)[1] == 'D') signature.prehashed = true;
    else return error("semnătura folosește un algoritm necunoscut.");
    std::copy_n(sig->begin() + 2, 8, signature.key_id.begin());
    std::copy_n(sig->begin() + 10, 64, signature.signature.begin());

    constexpr std::string_view kTrusted = "trusted comment: ";
    if (!all[2].starts_with(kTrusted)) return error("semnătura nu are comentariul de încredere.");
    // Everything after "trusted comment: " is kept, trailing spaces included, because the global
    // signature covers these exact bytes.
    signature.trusted_comment = std::string(all[2].substr(kTrusted.size()));
    const auto global = base64_decode(all[3]);
    if (!global || global->size() != 64) return error("semnătura comentariului de încredere lipsește.");
    std::copy_n(global->begin(), 64, signature.global_signature.begin());
    return signature;
}

std::optional<MinisignError> verify(const PublicKey& key, const Signature& signature, std::string_view data) {
    if (!sodium_ready()) return error("biblioteca de verificare nu a putut porni.");
    // The key id is compared before any cryptography, so a package signed with another key gets
    // its own message.
    if (signature.key_id != key.key_id)
        return error("pachetul este semnat cu altă cheie decât cea a aplicației.");
    int result;
    if (signature.prehashed) {
        // crypto_generichash_BYTES_MAX is 64, the BLAKE2b-512 digest that "ED" signatures cover.
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.data()),
                           data.size(), nullptr, 0);
        result = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data());
    } else {
        result = crypto_sign_verify_detached(signature.signature.data(),
                                             reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                             key.key.data());
    }
    if (result != 0) return error("semnătura nu se potrivește cu pachetul descărcat.");

    // The global signature covers the 64 signature bytes followed by the trusted comment text, so
    // editing the comment or pairing it with another signature fails here.
    std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(),
                                    key.key.data()) != 0)
        return error("comentariul de încredere al semnăturii a fost modificat.");
    return std::nullopt;
}

std::optional<MinisignError> verify_text(std::string_view public_key, std::string_view signature,
                                         std::string_view data) {
    auto key = parse_public_key(public_key);
    // The key is parsed first, so when both inputs are bad the key's error is returned.
    if (auto* e = std::get_if<MinisignError>(&key)) return *e;
    auto sig = parse_signature(signature);
    if (auto* e = std::get_if<MinisignError>(&sig)) return *e;
    return verify(std::get<PublicKey>(key), std::get<Signature>(sig), data);
}

}  // namespace domusvera::updater
