/*
 * Reads and writes the meters of a tenant's apartments through prepared statements on the shared
 * Database. find and list share one column list and one row reader, so the SELECT order must match
 * read_meter's indices. list applies a shared WHERE fragment with numbered parameters to both its
 * count query and its page query. serial_taken, free_slot and counts only read, and consider
 * active meters only. retire never deletes a row: it clears is_active and records how the meter
 * ended.
 */
#include "store/meters_repository.h"

namespace dv::store {

namespace {

// The trailing space lets a WHERE fragment be appended directly, and the column order here is the
// index order read_meter reads.
constexpr const char* kMeterColumns =
    "SELECT id, tenant_id, apartment_id, utility_type_id, slot, serial, location, initial_index_e3, installed_at, "
    "is_active, created_at, status, calibration_date, next_calibration_date, notes, deactivation_reason, "
    "deactivated_at, final_index_e3, replaced_by_meter_id FROM meters ";

// Indices follow kMeterColumns; nullable columns go through the opt_ readers, and any nonzero
// is_active counts as true.
MeterRow read_meter(const Statement& st) {
  MeterRow m;
  m.id = st.integer(0);
  m.tenant_id = st.integer(1);
  m.apartment_id = st.integer(2);
  m.utility_type_id = st.integer(3);
  m.slot = st.integer(4);
  m.serial = st.opt_text(5);
  m.location = st.opt_text(6);
  m.initial_index_e3 = st.integer(7);
  m.installed_at = st.opt_text(8);
  m.is_active = st.integer(9) != 0;
  m.created_at = st.integer(10);
  m.status = st.text(11);
  m.calibration_date = st.opt_text(12);
  m.next_calibration_date = st.opt_text(13);
  m.notes = st.opt_text(14);
  m.deactivation_reason = st.opt_text(15);
  m.deactivated_at = st.opt_text(16);
  m.final_index_e3 = st.opt_integer(17);
  m.replaced_by_meter_id = st.opt_integer(18);
  return m;
}

// ?1 tenant, ?2 apartment or NULL, ?3 status: 0 active, 1 retired, 2 all.
constexpr const char* kMeterWhere =
    "WHERE tenant_id = ?1 AND (?2 IS NULL OR apartment_id = ?2) "
    "AND (?3 = 2 OR (?3 = 0 AND is_active = 1) OR (?3 = 1 AND is_active = 0)) ";

// Gives the ?3 codes kMeterWhere expects: Active 0, Retired 1, any other value 2, which drops the
// is_active condition.
int status_code(MeterStatus s) { return s == MeterStatus::Active ? 0 : s == MeterStatus::Retired ? 1 : 2; }

}  // namespace

// id and the retirement columns are not inserted, so they take the table's defaults until retire
// fills them; the result is the new row's id.
std::int64_t MetersRepository::create(const MeterRow& row) {
  auto st = m_db.prepare(
      "INSERT INTO meters (tenant_id, apartment_id, utility_type_id, slot, serial, location, initial_index_e3, "
      "installed_at, is_active, created_at, status, calibration_date, next_calibration_date, notes) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, row.tenant_id).bind(2, row.apartment_id).bind(3, row.utility_type_id).bind(4, row.slot);
  st.bind(5, row.serial).bind(6, row.location).bind(7, row.initial_index_e3).bind(8, row.installed_at);
  st.bind(9, row.is_active).bind(10, row.created_at).bind(11, row.status).bind(12, row.calibration_date);
  st.bind(13, row.next_calibration_date).bind(14, row.notes);
  st.run();
  return m_db.last_insert_id();
}

std::optional<MeterRow> MetersRepository::find(std::int64_t tenant_id, std::int64_t id) {
  // Both tenant and id must match, so the id of another tenant's meter yields nullopt.
  auto st = m_db.prepare(std::string(kMeterColumns) + "WHERE tenant_id = ?1 AND id = ?2");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_meter(st);
}

MeterPage MetersRepository::list(const MeterQuery& q) {
  MeterPage page;
  {
    // Uses the same filter without LIMIT and OFFSET, so total is the full match count even when
    // the page is short or past the end.
    auto st = m_db.prepare(std::string("SELECT COUNT(*) FROM meters ") + kMeterWhere);
    st.bind(1, q.tenant_id).bind(2, q.apartment_id).bind(3, status_code(q.status));
    st.step();
    page.total = st.integer(0);
  }
  auto st = m_db.prepare(std::string(kMeterColumns) + kMeterWhere +
                         "ORDER BY apartment_id, is_active DESC, utility_type_id, slot, id LIMIT ?4 OFFSET ?5");
  st.bind(1, q.tenant_id).bind(2, q.apartment_id).bind(3, status_code(q.status));
  // SQLite treats a negative LIMIT as no limit, so limit 0 returns every match from the offset on;
  // for example, limit 0 with offset 20 returns all rows from the 21st.
  st.bind(4, q.limit > 0 ? q.limit : std::int64_t{-1}).bind(5, q.offset);
  while (st.step()) page.rows.push_back(read_meter(st));
  return page;
}

// Matches on id alone; tenant, apartment, type, slot, is_active and the retirement columns keep
// their values.
void MetersRepository::update(const MeterRow& row) {
  auto st = m_db.prepare(
      "UPDATE meters SET serial = ?2, location = ?3, status = ?4, installed_at = ?5, calibration_date = ?6, "
      "next_calibration_date = ?7, notes = ?8, initial_index_e3 = ?9 WHERE id = ?1");
  st.bind(1, row.id).bind(2, row.serial).bind(3, row.location).bind(4, row.status).bind(5, row.installed_at);
  st.bind(6, row.calibration_date).bind(7, row.next_calibration_date).bind(8, row.notes).bind(9, row.initial_index_e3);
  st.run();
}

void MetersRepository::retire(std::int64_t id, const std::string& date, const std::string& reason,
                              std::optional<std::int64_t> final_index_e3, std::optional<std::int64_t> replaced_by) {
  // Clearing is_active removes the meter from the active listing, serial_taken, free_slot and
  // counts, so its slot and serial become free for a successor.
  auto st = m_db.prepare(
      "UPDATE meters SET is_active = 0, deactivated_at = ?2, deactivation_reason = ?3, final_index_e3 = ?4, "
      "replaced_by_meter_id = ?5 WHERE id = ?1");
  st.bind(1, id).bind(2, date).bind(3, reason).bind(4, final_index_e3).bind(5, replaced_by);
  st.run();
}

bool MetersRepository::serial_taken(std::int64_t tenant_id, std::int64_t utility_type_id, const std::string& serial,
                                    std::optional<std::int64_t> except_id) {
  // lower() on both sides makes the match ignore case, retired meters are ignored, and a non-null
  // except_id leaves out the meter being edited.
  auto st = m_db.prepare(
      "SELECT 1 FROM meters WHERE tenant_id = ?1 AND utility_type_id = ?2 AND is_active = 1 "
      "AND lower(serial) = lower(?3) AND (?4 IS NULL OR id <> ?4) LIMIT 1");
  st.bind(1, tenant_id).bind(2, utility_type_id).bind(3, serial).bind(4, except_id);
  return st.step();
}

std::int64_t MetersRepository::free_slot(std::int64_t tenant_id, std::int64_t apartment_id,
                                         std::int64_t utility_type_id) {
  auto st = m_db.prepare(
      "SELECT slot FROM meters WHERE tenant_id = ?1 AND apartment_id = ?2 AND utility_type_id = ?3 "
      "AND is_active = 1 ORDER BY slot");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, utility_type_id);
  // Walks the active slots in ascending order while slot is the next candidate: taken 0, 1, 3
  // moves slot 0→1→2, then 3 > 2 stops it and 2 is returned. A duplicate 0 is skipped, and no rows
  // gives 0.
  std::int64_t slot = 0;
  while (st.step()) {
    const auto taken = st.integer(0);
    if (taken == slot) ++slot;
    else if (taken > slot) break;
  }
  return slot;
}

std::map<std::int64_t, std::int64_t> MetersRepository::counts(std::int64_t tenant_id,
                                                               std::optional<std::int64_t> utility_type_id) {
  auto st = m_db.prepare(
      "SELECT apartment_id, COUNT(*) FROM meters WHERE tenant_id = ?1 AND is_active = 1 "
      "AND (?2 IS NULL OR utility_type_id = ?2) GROUP BY apartment_id");
  st.bind(1, tenant_id).bind(2, utility_type_id);
  std::map<std::int64_t, std::int64_t> out;
  while (st.step()) out[st.integer(0)] = st.integer(1);
  return out;
}

}  // namespace dv::store
