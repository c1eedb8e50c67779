// Secrets: random tokens (handed out once, stored only as hashes), password hashes, numeric codes.
#pragma once

#include <string>

namespace dv::domain {

// Initialises libsodium; call once before any other function here.
void init_crypto();

// A random URL-safe token (letters, digits, '-', '_') of about 43 characters.
std::string random_token();
// Six random digits.
std::string random_code();
// Hex BLAKE2b digest of a token: what the database stores instead of the token.
std::string token_hash(const std::string& token);

// Argon2id hash in the libsodium string form; verify never throws.
std::string hash_password(const std::string& password);
bool verify_password(const std::string& hash, const std::string& password);

}  // namespace dv::domain
