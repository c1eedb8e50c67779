// Verifies minisign signatures with libsodium: Ed25519 over the data ("Ed") or over its
// BLAKE2b-512 hash ("ED"), the key id, and the global signature over the trusted comment.
// Nothing downloaded is installed unless `verify` returns no error.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace domusvera::updater {

struct PublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct Signature {
    bool prehashed = false;  // "ED": the data's BLAKE2b-512 hash was signed
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

struct MinisignError {
    std::string message;
};

// The key as the build stores it: the public key file base64-encoded (152 characters), the
// file's text itself, or only its base64 key line.
std::variant<PublicKey, MinisignError> parse_public_key(std::string_view text);

// The signature file, as text or base64-encoded (the form update manifests carry).
std::variant<Signature, MinisignError> parse_signature(std::string_view text);

// No error when `signature` was made over `data` by the holder of `key`. Every error text
// begins with "signature: " so the interface can tell this failure from the others.
std::optional<MinisignError> verify(const PublicKey& key, const Signature& signature, std::string_view data);

// Parses both and verifies.
std::optional<MinisignError> verify_text(std::string_view public_key, std::string_view signature,
                                         std::string_view data);

}  // namespace domusvera::updater
