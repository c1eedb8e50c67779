// Accounts: lookup by id or e-mail, creation, password and consent changes.
#pragma once

#include <optional>
#include <string>

#include "store/database.h"

namespace dv::store {

// One user as read() fills it. The password is only ever present as its stored hash, and phone is
// optional.
struct UserRow {
  std::int64_t id = 0;
  std::string name;
  std::string email;
  std::string password_hash;
  bool is_platform_admin = false;
  bool privacy_accepted = false;
  bool two_factor_enabled = false;
  std::optional<std::string> phone;
  std::int64_t created_at = 0;
};

// Keeps a reference to the Database, which must outlive the repository. Each call prepares and
// runs its own statement.
class UsersRepository {
 public:
  explicit UsersRepository(Database& db) : m_db(db) {}
  std::optional<UserRow> find(std::int64_t id);
  // Case-insensitive.
  std::optional<UserRow> find_by_email(const std::string& email);
  std::int64_t create(const UserRow& user);
  void set_password_hash(std::int64_t id, const std::string& hash);
  void set_privacy_accepted(std::int64_t id, bool accepted);

 private:
  Database& m_db;
};

}  // namespace dv::store
