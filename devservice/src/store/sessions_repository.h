// Bearer tokens, two-step sign-in challenges and password-reset tokens; every secret is stored hashed.
#pragma once

#include <optional>
#include <string>

#include "store/database.h"

namespace dv::store {

struct ChallengeRow {
  std::int64_t id = 0;
  std::int64_t user_id = 0;
  std::string code_hash;
  std::string device_name;
  std::int64_t expires_at = 0;
  int attempts = 0;
};

struct ResetRow {
  std::int64_t user_id = 0;
  std::int64_t created_at = 0;
};

class SessionsRepository {
 public:
  explicit SessionsRepository(Database& db) : m_db(db) {}

  void create_token(std::int64_t user_id, const std::string& token_hash, const std::string& device,
                    std::int64_t now);
  // The owner of a token, marking it used.
  std::optional<std::int64_t> user_for_token(const std::string& token_hash, std::int64_t now);
  void delete_token(const std::string& token_hash);
  // Every session of the user but the one whose token hash is given (a password change ends the others).
  void delete_other_tokens_of_user(std::int64_t user_id, const std::string& kept_token_hash);
  void delete_tokens_of_user(std::int64_t user_id);

  std::int64_t create_challenge(std::int64_t user_id, const std::string& temp_token_hash,
                                const std::string& code_hash, const std::string& device, std::int64_t expires_at);
  std::optional<ChallengeRow> find_challenge(const std::string& temp_token_hash);
  void count_failed_attempt(std::int64_t challenge_id);
  void delete_challenge(std::int64_t challenge_id);

  void create_reset(std::int64_t user_id, const std::string& token_hash, std::int64_t now);
  std::optional<ResetRow> find_reset(const std::string& token_hash);
  void delete_resets_of_user(std::int64_t user_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
