/*
 * Reads and writes the users table. One column list and one row reader serve both lookups, while
 * creation and the two setters each prepare their own statement.
 */
#include "store/users_repository.h"

namespace dv::store {

namespace {
// The trailing space after "users" lets each caller append its WHERE clause directly.
const char* kColumns =
    "SELECT id, name, email, password_hash, is_platform_admin, privacy_accepted, two_factor_enabled, phone, "
    "created_at FROM users ";

// The three flags are stored as integers, and nonzero reads as true. The phone is optional and
// comes back empty when the column is NULL.
UserRow read(Statement& st) {
  UserRow u;
  u.id = st.integer(0);
  u.name = st.text(1);
  u.email = st.text(2);
  u.password_hash = st.text(3);
  u.is_platform_admin = st.integer(4) != 0;
  u.privacy_accepted = st.integer(5) != 0;
  u.two_factor_enabled = st.integer(6) != 0;
  u.phone = st.opt_text(7);
  u.created_at = st.integer(8);
  return u;
}
}  // namespace

std::optional<UserRow> UsersRepository::find(std::int64_t id) {
  auto st = m_db.prepare(std::string(kColumns) + "WHERE id = ?");
  st.bind(1, id);
  if (st.step()) return read(st);
  return std::nullopt;
}

std::optional<UserRow> UsersRepository::find_by_email(const std::string& email) {
  // The NOCASE collation applies to this comparison only, and the first matching row is returned.
  auto st = m_db.prepare(std::string(kColumns) + "WHERE email = ? COLLATE NOCASE");
  st.bind(1, email);
  if (st.step()) return read(st);
  return std::nullopt;
}

std::int64_t UsersRepository::create(const UserRow& u) {
  auto st = m_db.prepare(
      "INSERT INTO users (name, email, password_hash, is_platform_admin, privacy_accepted, two_factor_enabled, "
      "phone, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  // Boolean flags and the optional phone are bound directly. created_at is taken from the row, not
  // set here.
  st.bind(1, u.name).bind(2, u.email).bind(3, u.password_hash).bind(4, u.is_platform_admin);
  st.bind(5, u.privacy_accepted).bind(6, u.two_factor_enabled).bind(7, u.phone).bind(8, u.created_at);
  st.run();
  // The id of the row just inserted, from the same connection.
  return m_db.last_insert_id();
}

void UsersRepository::set_password_hash(std::int64_t id, const std::string& hash) {
  auto st = m_db.prepare("UPDATE users SET password_hash = ? WHERE id = ?");
  st.bind(1, hash).bind(2, id);
  st.run();
}

void UsersRepository::set_privacy_accepted(std::int64_t id, bool accepted) {
  auto st = m_db.prepare("UPDATE users SET privacy_accepted = ? WHERE id = ?");
  st.bind(1, accepted).bind(2, id);
  st.run();
}

}  // namespace dv::store
