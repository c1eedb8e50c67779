/*
 * Reads and updates the signed-in user's own data in the users, user_emails, residents and
 * notification_preferences tables. emails and add_email first call ensure_primary, so the
 * account's own address is copied into user_emails before any list or insert. remove_email refuses
 * the primary address. Preferences are one JSON document per user and association, written whole
 * by save_preferences.
 */
#include "store/profile_repository.h"

namespace dv::store {

std::string ProfileRepository::locale(std::int64_t user_id) {
  auto st = m_db.prepare("SELECT locale FROM users WHERE id = ?");
  st.bind(1, user_id);
  // Falls back to 'ro', the column default, when the user row does not exist.
  return st.step() ? st.text(0) : "ro";
}

void ProfileRepository::update(std::int64_t user_id, const std::string& name,
                               const std::optional<std::string>& phone, const std::string& locale) {
  auto st = m_db.prepare("UPDATE users SET name = ?, phone = ?, locale = ? WHERE id = ?");
  // Writes all three fields every time, so a caller changing one must pass the current values of
  // the others.
  st.bind(1, name).bind(2, phone).bind(3, locale).bind(4, user_id);
  st.run();
}

void ProfileRepository::set_two_factor(std::int64_t user_id, bool enabled) {
  auto st = m_db.prepare("UPDATE users SET two_factor_enabled = ? WHERE id = ?");
  st.bind(1, enabled).bind(2, user_id);
  st.run();
}

void ProfileRepository::ensure_primary(std::int64_t user_id) {
  // The account's address is the primary one; it is recorded here the first time it is asked for.
  auto st = m_db.prepare(
      "INSERT OR IGNORE INTO user_emails (user_id, email, is_primary, verified_at) "
      "SELECT id, email, 1, created_at FROM users WHERE id = ?");
  // With UNIQUE (user_id, email), INSERT OR IGNORE makes repeat calls do nothing once the row
  // exists. The primary address takes the account's creation time as its verification time. An
  // unknown user selects no row and inserts nothing.
  st.bind(1, user_id);
  st.run();
}

std::vector<EmailRow> ProfileRepository::emails(std::int64_t user_id) {
  // Run first so the list always contains the account address, which sorts first through
  // is_primary DESC.
  ensure_primary(user_id);
  auto st = m_db.prepare(
      "SELECT id, email, is_primary, verified_at FROM user_emails WHERE user_id = ? ORDER BY is_primary DESC, id");
  st.bind(1, user_id);
  std::vector<EmailRow> rows;
  while (st.step()) rows.push_back({st.integer(0), st.text(1), st.integer(2) != 0, st.opt_integer(3)});
  return rows;
}

std::optional<std::int64_t> ProfileRepository::add_email(std::int64_t user_id, const std::string& email) {
  // The account address is recorded first, so adding it again is ignored like any duplicate.
  // Because email is COLLATE NOCASE, 'A@x' and 'a@x' count as the same address, and changes() is
  // 0.
  ensure_primary(user_id);
  auto st = m_db.prepare("INSERT OR IGNORE INTO user_emails (user_id, email, is_primary) VALUES (?, ?, 0)");
  st.bind(1, user_id).bind(2, email);
  st.run();
  if (m_db.changes() == 0) return std::nullopt;
  return m_db.last_insert_id();
}

ProfileRepository::RemoveResult ProfileRepository::remove_email(std::int64_t user_id, std::int64_t id) {
  // The user_id condition means an id belonging to another user yields NotFound.
  auto st = m_db.prepare("SELECT is_primary FROM user_emails WHERE id = ? AND user_id = ?");
  st.bind(1, id).bind(2, user_id);
  if (!st.step()) return RemoveResult::NotFound;
  if (st.integer(0) != 0) return RemoveResult::Primary;
  auto del = m_db.prepare("DELETE FROM user_emails WHERE id = ? AND user_id = ?");
  del.bind(1, id).bind(2, user_id);
  del.run();
  return RemoveResult::Removed;
}

std::vector<MyApartmentRow> ProfileRepository::apartments(std::int64_t user_id) {
  // GROUP BY a.id merges several resident rows of the user in one apartment. MAX(is_owner) marks
  // the user as owner if any of those rows does. The LEFT JOIN leaves the building fields empty
  // when an apartment has no building.
  auto st = m_db.prepare(
      "SELECT a.number, b.name, b.address, a.floor, a.tenant_id, MAX(r.is_owner) FROM residents r "
      "JOIN apartments a ON a.id = r.apartment_id LEFT JOIN buildings b ON b.id = a.building_id "
      "WHERE r.user_id = ? AND a.is_active = 1 AND r.status = 'active' "
      "GROUP BY a.id ORDER BY a.tenant_id, a.id");
  st.bind(1, user_id);
  std::vector<MyApartmentRow> rows;
  while (st.step())
    rows.push_back({st.text(0), st.opt_text(1), st.opt_text(2), st.opt_integer(3), st.integer(4), st.integer(5) != 0});
  return rows;
}

nlohmann::json ProfileRepository::preferences(std::int64_t user_id, std::int64_t tenant_id) {
  auto st = m_db.prepare("SELECT document FROM notification_preferences WHERE user_id = ? AND tenant_id = ?");
  st.bind(1, user_id).bind(2, tenant_id);
  if (!st.step()) return nlohmann::json::object();
  // Parsing without exceptions returns a discarded value on malformed text. It then fails
  // is_object, as a stored array or number would, and an empty object is returned instead.
  auto doc = nlohmann::json::parse(st.text(0), nullptr, false);
  return doc.is_object() ? doc : nlohmann::json::object();
}

void ProfileRepository::save_preferences(std::int64_t user_id, std::int64_t tenant_id,
                                         const nlohmann::json& document) {
  // The stored document is replaced whole: any merging of members has to happen before this call.
  auto st = m_db.prepare(
      "INSERT INTO notification_preferences (user_id, tenant_id, document) VALUES (?, ?, ?) "
      "ON CONFLICT (user_id, tenant_id) DO UPDATE SET document = excluded.document");
  st.bind(1, user_id).bind(2, tenant_id).bind(3, document.dump());
  st.run();
}

}  // namespace dv::store
