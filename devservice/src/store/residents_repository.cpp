/*
 * Reads and writes an apartment's residents and ownership records through statements prepared on
 * the shared Database. Every resident read selects kResidentColumns and decodes it with
 * read_resident, so the column list and the read indices must change together. list and find
 * filter by tenant and apartment. update, set_status and clear_other_primary_contacts match on the
 * resident id or the apartment id alone, so callers have to check the scope first, for example
 * with find. Move-out dates are compared as text with a `today` string the caller supplies.
 */
#include "store/residents_repository.h"

namespace dv::store {

// Position matters: read_resident reads column N at index N, so a new column is appended here and
// read at the next index.
const char* const kResidentColumns =
    "id, apartment_id, user_id, first_name, last_name, email, phone, is_owner, is_primary_contact, quality, "
    "status, move_in_date, move_out_date, cnp, id_series, id_number, phone_secondary, contact_email";

// Reads the current row of a statement that selected kResidentColumns. first_name, quality and
// status are read as required text; the other text columns and user_id may be NULL.
ResidentRow read_resident(const Statement& st) {
  ResidentRow r;
  r.id = st.integer(0);
  r.apartment_id = st.integer(1);
  r.user_id = st.opt_integer(2);
  r.first_name = st.text(3);
  r.last_name = st.opt_text(4);
  r.email = st.opt_text(5);
  r.phone = st.opt_text(6);
  // Flags are stored as integers; any non-zero value reads as true.
  r.is_owner = st.integer(7) != 0;
  r.is_primary_contact = st.integer(8) != 0;
  r.quality = st.text(9);
  r.status = st.text(10);
  r.move_in_date = st.opt_text(11);
  r.move_out_date = st.opt_text(12);
  r.cnp = st.opt_text(13);
  r.id_series = st.opt_text(14);
  r.id_number = st.opt_text(15);
  r.phone_secondary = st.opt_text(16);
  r.contact_email = st.opt_text(17);
  return r;
}

namespace {

// The trailing space lets each query append its WHERE clause directly.
const std::string kResidentSelect = std::string("SELECT ") + kResidentColumns + " FROM residents ";

}  // namespace

std::vector<ResidentRow> ResidentsRepository::list(std::int64_t tenant_id, std::int64_t apartment_id,
                                                   bool include_moved_out, const std::string& today) {
  // When ?3 is bound true, the whole parenthesised condition holds and everyone is listed.
  // Otherwise only the first ten characters of move_out_date are compared as text with ?4. The
  // comparison is strict, so a resident whose move-out equals `today` is already left out. Both
  // values must be in a form whose text order is date order.
  auto st = m_db.prepare(kResidentSelect +
                         "WHERE tenant_id = ?1 AND apartment_id = ?2 AND (?3 OR move_out_date IS NULL OR "
                         "substr(move_out_date, 1, 10) > ?4) ORDER BY id");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, include_moved_out).bind(4, today);
  std::vector<ResidentRow> rows;
  while (st.step()) rows.push_back(read_resident(st));
  return rows;
}

// Returns nullopt when the id exists but belongs to another apartment or tenant.
std::optional<ResidentRow> ResidentsRepository::find(std::int64_t tenant_id, std::int64_t apartment_id,
                                                     std::int64_t id) {
  auto st = m_db.prepare(kResidentSelect + "WHERE tenant_id = ?1 AND apartment_id = ?2 AND id = ?3");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, id);
  if (!st.step()) return std::nullopt;
  return read_resident(st);
}

// Matches on id alone, so nothing here stops a row of another tenant from being overwritten; email
// and user_id are left unchanged.
void ResidentsRepository::update(const ResidentRow& r) {
  auto st = m_db.prepare(
      "UPDATE residents SET first_name = ?2, last_name = ?3, phone = ?4, is_owner = ?5, is_primary_contact = ?6, "
      "quality = ?7, status = ?8, move_in_date = ?9, move_out_date = ?10, cnp = ?11, id_series = ?12, "
      "id_number = ?13, phone_secondary = ?14, contact_email = ?15 WHERE id = ?1");
  st.bind(1, r.id).bind(2, r.first_name).bind(3, r.last_name).bind(4, r.phone).bind(5, r.is_owner);
  st.bind(6, r.is_primary_contact).bind(7, r.quality).bind(8, r.status).bind(9, r.move_in_date);
  st.bind(10, r.move_out_date).bind(11, r.cnp).bind(12, r.id_series).bind(13, r.id_number);
  st.bind(14, r.phone_secondary).bind(15, r.contact_email);
  st.run();
}

// keep_id is spared. Residents whose move-out is on or before `today` keep their mark, matching
// the filter list applies. The apartment id is not checked against a tenant here.
void ResidentsRepository::clear_other_primary_contacts(std::int64_t apartment_id, std::int64_t keep_id,
                                                       const std::string& today) {
  auto st = m_db.prepare(
      "UPDATE residents SET is_primary_contact = 0 WHERE apartment_id = ?1 AND id <> ?2 AND is_primary_contact = 1 "
      "AND (move_out_date IS NULL OR substr(move_out_date, 1, 10) > ?3)");
  st.bind(1, apartment_id).bind(2, keep_id).bind(3, today);
  st.run();
}

void ResidentsRepository::set_status(std::int64_t id, const std::string& status) {
  auto st = m_db.prepare("UPDATE residents SET status = ?2 WHERE id = ?1");
  st.bind(1, id).bind(2, status);
  st.run();
}

// The schema's CHECK limits kind to 'owner' or 'tenant'. ownership_share may be NULL.
std::vector<OwnershipRow> ResidentsRepository::ownership(std::int64_t tenant_id, std::int64_t apartment_id) {
  auto st = m_db.prepare(
      "SELECT id, apartment_id, kind, first_name, last_name, ownership_share, phone FROM ownership_records "
      "WHERE tenant_id = ?1 AND apartment_id = ?2 ORDER BY id");
  st.bind(1, tenant_id).bind(2, apartment_id);
  std::vector<OwnershipRow> rows;
  while (st.step()) {
    OwnershipRow r;
    r.id = st.integer(0);
    r.apartment_id = st.integer(1);
    r.kind = st.text(2);
    r.first_name = st.text(3);
    r.last_name = st.text(4);
    r.ownership_share = st.opt_real(5);
    r.phone = st.opt_text(6);
    rows.push_back(std::move(r));
  }
  return rows;
}

// The positional placeholders take indices 1 to 8 in order. A kind outside the schema's CHECK
// makes the insert fail. The returned value is the new row's id.
std::int64_t ResidentsRepository::add_ownership(std::int64_t tenant_id, const OwnershipRow& row, std::int64_t now) {
  auto st = m_db.prepare(
      "INSERT INTO ownership_records (tenant_id, apartment_id, kind, first_name, last_name, ownership_share, phone, "
      "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, row.apartment_id).bind(3, row.kind).bind(4, row.first_name).bind(5, row.last_name);
  st.bind(6, row.ownership_share).bind(7, row.phone).bind(8, now);
  st.run();
  return m_db.last_insert_id();
}

}  // namespace dv::store
