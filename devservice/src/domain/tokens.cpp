#include "domain/tokens.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <stdexcept>

namespace dv::domain {

void init_crypto() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string random_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char out[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(out, sizeof out, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return out;
}

std::string random_code() {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06u", static_cast<unsigned>(randombytes_uniform(1000000)));
  return buf;
}

std::string token_hash(const std::string& token) {
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

namespace {

// Password hashing is made to be slow and memory-hungry. However many sign-ins arrive at once, at most
// half the processors hash at a time, so the other requests always have processors to run on; the
// sign-ins beyond that wait their turn.
class HashingTurns {
 public:
  HashingTurns() : m_free(std::max(1u, std::thread::hardware_concurrency() / 2)) {}
  void acquire() {
    std::unique_lock g(m_mutex);
    m_changed.wait(g, [this] { return m_free > 0; });
    --m_free;
  }
  void release() {
    {
      std::lock_guard g(m_mutex);
      ++m_free;
    }
    m_changed.notify_one();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  unsigned m_free;
};

HashingTurns& hashing_turns() {
  static HashingTurns turns;
  return turns;
}

struct HashingTurn {
  HashingTurn() { hashing_turns().acquire(); }
  ~HashingTurn() { hashing_turns().release(); }
  HashingTurn(const HashingTurn&) = delete;
  HashingTurn& operator=(const HashingTurn&) = delete;
};

}  // namespace

std::string hash_password(const std::string& password) {
  HashingTurn turn;
  char out[crypto_pwhash_STRBYTES];
  // Argon2id with 2 passes over 19 MiB: the commonly recommended minimum, which keeps a sign-in well
  // under a second on a busy machine.
  if (crypto_pwhash_str(out, password.data(), password.size(), 2, 19u * 1024u * 1024u) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out;
}

bool verify_password(const std::string& hash, const std::string& password) {
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  HashingTurn turn;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace dv::domain
