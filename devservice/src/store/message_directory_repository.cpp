/*
 * Answers the directory questions that messaging asks, with SQL over apartments, staircases,
 * residents and memberships, each query scoped to one association. The apartment queries share one
 * select prefix and one ordering, and read_apartment turns each of their rows into a
 * MessageApartmentRow. The member queries read the memberships first and then fill in apartment
 * numbers through apartments_of, so those numbers keep the apartment ordering. Identifier lists
 * are first collapsed through std::set, and then one query runs per distinct identifier.
 */
#include "store/message_directory_repository.h"

#include <set>

namespace dv::store {

namespace {

// The fourth column picks one resident who is neither rejected nor moved out, preferring the
// primary contact, then an owner, then the lowest id. NULLIF drops an empty last name, so a
// resident with only the first name "Ana" yields "Ana" and not " Ana". Callers append their WHERE
// clause after the trailing space.
const char* kApartmentSelect =
    "SELECT a.id, a.number, s.name, "
    "(SELECT COALESCE(NULLIF(r.last_name, '') || ' ', '') || r.first_name FROM residents r "
    " WHERE r.apartment_id = a.id AND r.status <> 'rejected' AND r.move_out_date IS NULL "
    " ORDER BY r.is_primary_contact DESC, r.is_owner DESC, r.id LIMIT 1) "
    "FROM apartments a LEFT JOIN staircases s ON s.id = a.staircase_id ";

// Labels that do not start with digits cast to 0, and the `= 0` term sorts false first, so within
// a staircase "2", "10", "A" come out as 2, 10, then A. Apartments with no staircase sort under
// the empty name, ahead of the others.
const char* kApartmentOrder =
    "ORDER BY COALESCE(s.name, ''), CAST(a.number AS INTEGER) = 0, CAST(a.number AS INTEGER), a.number, a.id";

// The active apartments of ?1 that user ?2 lives in.
const char* kLivesIn =
    "EXISTS (SELECT 1 FROM residents r WHERE r.apartment_id = a.id AND r.user_id = ?2 AND r.status <> 'rejected')";

MessageApartmentRow read_apartment(Statement& st) {
  MessageApartmentRow a;
  a.id = st.integer(0);
  a.number = st.text(1);
  a.staircase_name = st.opt_text(2);
  a.contact_name = st.opt_text(3);
  // A name built from empty parts comes back as "", and it is treated as having no contact.
  if (a.contact_name && a.contact_name->empty()) a.contact_name.reset();
  return a;
}

}  // namespace

std::vector<MessageApartmentRow> MessageDirectoryRepository::apartments(std::int64_t tenant_id) {
  auto st = m_db.prepare(std::string(kApartmentSelect) + "WHERE a.tenant_id = ? AND a.is_active = 1 " + kApartmentOrder);
  st.bind(1, tenant_id);
  std::vector<MessageApartmentRow> rows;
  while (st.step()) rows.push_back(read_apartment(st));
  return rows;
}

std::optional<MessageApartmentRow> MessageDirectoryRepository::apartment(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kApartmentSelect) + "WHERE a.tenant_id = ? AND a.is_active = 1 AND a.id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_apartment(st);
}

std::vector<MessageApartmentRow> MessageDirectoryRepository::apartments_of(std::int64_t tenant_id,
                                                                           std::int64_t user_id) {
  // The tenant is written as ?1 because kLivesIn refers to the user as ?2. Unlike the contact
  // subquery, kLivesIn ignores move_out_date and excludes only rejected residents.
  auto st = m_db.prepare(std::string(kApartmentSelect) + "WHERE a.tenant_id = ?1 AND a.is_active = 1 AND " + kLivesIn +
                         " " + kApartmentOrder);
  st.bind(1, tenant_id).bind(2, user_id);
  std::vector<MessageApartmentRow> rows;
  while (st.step()) rows.push_back(read_apartment(st));
  return rows;
}

std::int64_t MessageDirectoryRepository::count_apartments(std::int64_t tenant_id, const std::vector<std::int64_t>& ids) {
  std::int64_t found = 0;
  // With ids {4, 4, 9}, both active, the result is 2, not 3. An empty list gives 0 and runs no
  // query.
  for (auto id : std::set<std::int64_t>(ids.begin(), ids.end())) {
    auto st = m_db.prepare("SELECT 1 FROM apartments WHERE tenant_id = ? AND is_active = 1 AND id = ?");
    st.bind(1, tenant_id).bind(2, id);
    if (st.step()) ++found;
  }
  return found;
}

std::vector<std::string> MessageDirectoryRepository::numbers_of(std::int64_t tenant_id, std::int64_t user_id) {
  std::vector<std::string> numbers;
  // The numbers keep the staircase-then-number order of apartments_of.
  for (const auto& a : apartments_of(tenant_id, user_id)) numbers.push_back(a.number);
  return numbers;
}

// Names compare without regard to case, and equal names fall back to the id, so the order is
// stable.
std::vector<MessageMemberRow> MessageDirectoryRepository::members(std::int64_t tenant_id) {
  auto st = m_db.prepare(
      "SELECT u.id, u.name, m.role FROM memberships m JOIN users u ON u.id = m.user_id WHERE m.tenant_id = ? "
      "ORDER BY u.name COLLATE NOCASE, u.id");
  st.bind(1, tenant_id);
  std::vector<MessageMemberRow> rows;
  while (st.step()) rows.push_back({st.integer(0), st.text(1), st.text(2), {}});
  // Numbers are filled only after every member row has been read, with one apartments_of query per
  // member.
  for (auto& row : rows) row.apartment_numbers = numbers_of(tenant_id, row.user_id);
  return rows;
}

std::optional<MessageMemberRow> MessageDirectoryRepository::member(std::int64_t tenant_id, std::int64_t user_id) {
  auto st = m_db.prepare(
      "SELECT u.id, u.name, m.role FROM memberships m JOIN users u ON u.id = m.user_id "
      "WHERE m.tenant_id = ? AND u.id = ?");
  st.bind(1, tenant_id).bind(2, user_id);
  // A user without a membership in this association gives nullopt.
  if (!st.step()) return std::nullopt;
  MessageMemberRow row{st.integer(0), st.text(1), st.text(2), {}};
  row.apartment_numbers = numbers_of(tenant_id, row.user_id);
  return row;
}

std::vector<std::int64_t> MessageDirectoryRepository::residents_of(std::int64_t tenant_id,
                                                                  const std::vector<std::int64_t>& apartment_ids) {
  std::set<std::int64_t> users;
  for (auto id : std::set<std::int64_t>(apartment_ids.begin(), apartment_ids.end())) {
    // The membership join keeps only residents who are members of this same association. An
    // inactive apartment, or one from another association, contributes nobody.
    auto st = m_db.prepare(
        "SELECT DISTINCT r.user_id FROM residents r JOIN apartments a ON a.id = r.apartment_id "
        "JOIN memberships m ON m.user_id = r.user_id AND m.tenant_id = a.tenant_id "
        "WHERE a.tenant_id = ? AND a.id = ? AND a.is_active = 1 AND r.user_id IS NOT NULL AND r.status <> 'rejected'");
    st.bind(1, tenant_id).bind(2, id);
    while (st.step()) users.insert(st.integer(0));
  }
  // The set makes the result unique and ascending, even when one user lives in several of the
  // listed apartments.
  return {users.begin(), users.end()};
}

}  // namespace dv::store
