// Invitations into an association, found by the hash of their token.
#pragma once

#include <optional>
#include <string>

#include "store/database.h"

namespace dv::store {

// One invitation as find_by_token_hash reads it. tenant_name comes from the tenant row,
// apartment_number and staircase are empty when nothing is linked, and accepted_at stays empty
// until mark_accepted is called.
struct InvitationRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::string tenant_name;
  std::string email;
  std::string role;
  std::optional<std::int64_t> apartment_id;
  std::optional<std::string> apartment_number;
  std::optional<std::string> staircase;
  bool requires_confirmation = false;
  bool confirmed = false;
  std::optional<std::int64_t> accepted_at;
  std::int64_t expires_at = 0;
};

class InvitationsRepository {
 public:
  explicit InvitationsRepository(Database& db) : m_db(db) {}
  // now is stored as created_at, and confirmed is written as given.
  std::int64_t create(std::int64_t tenant_id, const std::string& email, const std::string& role,
                      std::optional<std::int64_t> apartment_id, const std::string& token_hash,
                      bool requires_confirmation, bool confirmed, std::int64_t expires_at, std::int64_t now);
  std::optional<InvitationRow> find_by_token_hash(const std::string& token_hash);
  void mark_accepted(std::int64_t id, std::int64_t now);

 private:
  Database& m_db;
};

}  // namespace dv::store
