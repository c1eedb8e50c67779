/*
 * Keeps three kinds of secrets as hashes: API bearer tokens, two-step sign-in challenges and
 * password-reset tokens. Callers pass hashes, and every lookup matches on hash equality.
 * user_for_token also stamps the token's last use, but at most once per kTouchInterval. Challenge
 * expiry and attempt counts, and the age of a reset, are returned to the caller rather than
 * enforced here. Deleting a challenge or a user's resets is left to the caller once the flow ends.
 */
#include "store/sessions_repository.h"

namespace dv::store {

namespace {
// Measured in the units of `now`; the once-a-minute rule below implies seconds.
constexpr std::int64_t kTouchInterval = 60;
}  // namespace

void SessionsRepository::create_token(std::int64_t user_id, const std::string& token_hash, const std::string& device,
                                      std::int64_t now) {
  auto st = m_db.prepare("INSERT INTO api_tokens (user_id, token_hash, device_name, created_at) VALUES (?, ?, ?, ?)");
  st.bind(1, user_id).bind(2, token_hash).bind(3, device).bind(4, now);
  st.run();
}

// Example with kTouchInterval 60 and last_used_at 1000: now 1059 leaves the row alone; now 1060
// writes 1060. A NULL stamp is always written. A `now` earlier than the stored stamp is also
// written, so a stamp from a clock that ran ahead does not block updates.
std::optional<std::int64_t> SessionsRepository::user_for_token(const std::string& token_hash, std::int64_t now) {
  std::int64_t id = 0, user = 0;
  std::optional<std::int64_t> last_used;
  {
    // The read is finished before the touch: a statement left open keeps its read snapshot, and a
    // write on that connection after another request's touch would then be refused as busy at once,
    // without waiting for the write lock.
    auto st = m_db.prepare("SELECT id, user_id, last_used_at FROM api_tokens WHERE token_hash = ?");
    st.bind(1, token_hash);
    // An unknown hash returns nullopt and causes no write.
    if (!st.step()) return std::nullopt;
    id = st.integer(0);
    user = st.integer(1);
    last_used = st.opt_integer(2);
  }
  // Touched at most once a minute: a write on every request would make readers queue for the
  // database's one write lock.
  if (!last_used || now - *last_used >= kTouchInterval || now < *last_used) {
    auto touch = m_db.prepare("UPDATE api_tokens SET last_used_at = ? WHERE id = ?");
    touch.bind(1, now).bind(2, id);
    touch.run();
  }
  return user;
}

void SessionsRepository::delete_token(const std::string& token_hash) {
  auto st = m_db.prepare("DELETE FROM api_tokens WHERE token_hash = ?");
  st.bind(1, token_hash);
  st.run();
}

// Tokens of other users are never touched, even if one of them has the kept hash.
void SessionsRepository::delete_other_tokens_of_user(std::int64_t user_id, const std::string& kept_token_hash) {
  auto st = m_db.prepare("DELETE FROM api_tokens WHERE user_id = ? AND token_hash <> ?");
  st.bind(1, user_id).bind(2, kept_token_hash);
  st.run();
}

void SessionsRepository::delete_tokens_of_user(std::int64_t user_id) {
  auto st = m_db.prepare("DELETE FROM api_tokens WHERE user_id = ?");
  st.bind(1, user_id);
  st.run();
}

// expires_at is stored exactly as given, and the challenge's new id is returned.
std::int64_t SessionsRepository::create_challenge(std::int64_t user_id, const std::string& temp_token_hash,
                                                  const std::string& code_hash, const std::string& device,
                                                  std::int64_t expires_at) {
  auto st = m_db.prepare(
      "INSERT INTO two_factor_challenges (user_id, temp_token_hash, code_hash, device_name, expires_at) "
      "VALUES (?, ?, ?, ?, ?)");
  st.bind(1, user_id).bind(2, temp_token_hash).bind(3, code_hash).bind(4, device).bind(5, expires_at);
  st.run();
  return m_db.last_insert_id();
}

std::optional<ChallengeRow> SessionsRepository::find_challenge(const std::string& temp_token_hash) {
  // COALESCE turns a NULL device into an empty string, because ChallengeRow::device_name is not
  // optional.
  auto st = m_db.prepare(
      "SELECT id, user_id, code_hash, COALESCE(device_name, ''), expires_at, attempts FROM two_factor_challenges "
      "WHERE temp_token_hash = ?");
  st.bind(1, temp_token_hash);
  if (!st.step()) return std::nullopt;
  // The braced values follow the field order of ChallengeRow.
  return ChallengeRow{st.integer(0), st.integer(1), st.text(2), st.text(3), st.integer(4),
                      static_cast<int>(st.integer(5))};
}

// The increment happens in SQL, so two failures recorded close together both count.
void SessionsRepository::count_failed_attempt(std::int64_t challenge_id) {
  auto st = m_db.prepare("UPDATE two_factor_challenges SET attempts = attempts + 1 WHERE id = ?");
  st.bind(1, challenge_id);
  st.run();
}

void SessionsRepository::delete_challenge(std::int64_t challenge_id) {
  auto st = m_db.prepare("DELETE FROM two_factor_challenges WHERE id = ?");
  st.bind(1, challenge_id);
  st.run();
}

void SessionsRepository::create_reset(std::int64_t user_id, const std::string& token_hash, std::int64_t now) {
  auto st = m_db.prepare("INSERT INTO password_resets (user_id, token_hash, created_at) VALUES (?, ?, ?)");
  st.bind(1, user_id).bind(2, token_hash).bind(3, now);
  st.run();
}

// Returns only the owner and creation time; the caller decides whether the reset is too old.
std::optional<ResetRow> SessionsRepository::find_reset(const std::string& token_hash) {
  auto st = m_db.prepare("SELECT user_id, created_at FROM password_resets WHERE token_hash = ?");
  st.bind(1, token_hash);
  if (!st.step()) return std::nullopt;
  return ResetRow{st.integer(0), st.integer(1)};
}

// Removes every pending reset of the user, not only the one just used.
void SessionsRepository::delete_resets_of_user(std::int64_t user_id) {
  auto st = m_db.prepare("DELETE FROM password_resets WHERE user_id = ?");
  st.bind(1, user_id);
  st.run();
}

}  // namespace dv::store
