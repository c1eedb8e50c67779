/*
 * Signs and checks file links with a libsodium MAC over the tenant id, path and expiry joined by
 * newlines. The key is made once per process, on first use.
 */
#include "domain/signed_links.h"

#include <sodium.h>

#include <mutex>

namespace dv::domain {

namespace {

const unsigned char* process_key() {
  // The key is generated under call_once on first use and kept only in memory, so links signed by
  // an earlier run of the process fail to verify.
  static unsigned char key[crypto_auth_KEYBYTES];
  static std::once_flag once;
  std::call_once(once, [] { crypto_auth_keygen(key); });
  return key;
}

std::string message(std::int64_t tenant_id, const std::string& path, UnixTime expires) {
  return std::to_string(tenant_id) + "\n" + path + "\n" + std::to_string(expires);
}

}  // namespace

std::string link_signature(std::int64_t tenant_id, const std::string& path, UnixTime expires) {
  const auto m = message(tenant_id, path, expires);
  unsigned char mac[crypto_auth_BYTES];
  crypto_auth(mac, reinterpret_cast<const unsigned char*>(m.data()), m.size(), process_key());
  char hex[crypto_auth_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  return hex;
}

bool link_valid(std::int64_t tenant_id, const std::string& path, UnixTime expires, const std::string& signature,
                UnixTime now) {
  // The length is checked before decoding, so only exactly twice crypto_auth_BYTES hex characters
  // reach sodium_hex2bin. A link still passes at the very second it expires.
  if (now > expires || signature.size() != crypto_auth_BYTES * 2) return false;
  unsigned char mac[crypto_auth_BYTES];
  size_t len = 0;
  if (sodium_hex2bin(mac, sizeof mac, signature.data(), signature.size(), nullptr, &len, nullptr) != 0 ||
      len != sizeof mac)
    return false;
  const auto m = message(tenant_id, path, expires);
  return crypto_auth_verify(mac, reinterpret_cast<const unsigned char*>(m.data()), m.size(), process_key()) == 0;
}

}  // namespace dv::domain
