/*
 * Reads and writes monthly meter readings and their journal. Every reading query starts from one
 * column list whose order read_reading's indices follow. Periods are compared as one month number,
 * year * 12 + month, so earlier and later work across year ends. A reading is keyed by meter and
 * month: save overwrites that month's row, and before/after skip months with no recorded index.
 * Several lookups filter only by meter or id, not by association.
 */
#include "store/readings_repository.h"

namespace dv::store {

namespace {

// Ends with a space so a WHERE clause can be appended directly; adding or moving a column means
// changing the indices in read_reading to match.
constexpr const char* kReadingColumns =
    "SELECT id, tenant_id, meter_id, period_year, period_month, index_e3, consumption_e3, source, reading_date, "
    "is_anomaly, created_by, created_at, is_reset, reset_reason, reset_initial_e3 FROM meter_readings ";

// Maps one result row of kReadingColumns by position; nullable columns go to optionals, and the
// two flags are true for any non-zero value.
ReadingRow read_reading(const Statement& st) {
  ReadingRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.meter_id = st.integer(2);
  r.period_year = st.integer(3);
  r.period_month = st.integer(4);
  r.index_e3 = st.opt_integer(5);
  r.consumption_e3 = st.integer(6);
  r.source = st.text(7);
  r.reading_date = st.opt_text(8);
  r.is_anomaly = st.integer(9) != 0;
  r.created_by = st.opt_integer(10);
  r.created_at = st.integer(11);
  r.is_reset = st.integer(12) != 0;
  r.reset_reason = st.opt_text(13);
  r.reset_initial_e3 = st.opt_integer(14);
  return r;
}

// Returns the first row only, or nothing when the query found none.
std::optional<ReadingRow> one(Statement& st) {
  if (!st.step()) return std::nullopt;
  return read_reading(st);
}

}  // namespace

// Upsert on meter and month: a second save for the same month replaces every value except
// tenant_id and meter_id, so the month keeps one row and its id.
std::int64_t ReadingsRepository::save(const ReadingRow& row) {
  auto st = m_db.prepare(
      "INSERT INTO meter_readings (tenant_id, meter_id, period_year, period_month, index_e3, consumption_e3, source, "
      "reading_date, is_anomaly, created_by, created_at, is_reset, reset_reason, reset_initial_e3) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (meter_id, period_year, period_month) DO UPDATE SET index_e3 = excluded.index_e3, "
      "consumption_e3 = excluded.consumption_e3, source = excluded.source, reading_date = excluded.reading_date, "
      "is_anomaly = excluded.is_anomaly, created_by = excluded.created_by, created_at = excluded.created_at, "
      "is_reset = excluded.is_reset, reset_reason = excluded.reset_reason, reset_initial_e3 = excluded.reset_initial_e3");
  st.bind(1, row.tenant_id).bind(2, row.meter_id).bind(3, row.period_year).bind(4, row.period_month);
  st.bind(5, row.index_e3).bind(6, row.consumption_e3).bind(7, row.source).bind(8, row.reading_date);
  st.bind(9, row.is_anomaly).bind(10, row.created_by).bind(11, row.created_at);
  st.bind(12, row.is_reset).bind(13, row.reset_reason).bind(14, row.reset_initial_e3);
  st.run();
  // An upsert that updated reports no new row id; the month's row is read back instead.
  auto back = m_db.prepare("SELECT id FROM meter_readings WHERE meter_id = ? AND period_year = ? AND period_month = ?");
  back.bind(1, row.meter_id).bind(2, row.period_year).bind(3, row.period_month);
  // The row was just inserted or updated, so it exists and the step result needs no check.
  back.step();
  return back.integer(0);
}

std::optional<ReadingRow> ReadingsRepository::at(std::int64_t meter_id, std::int64_t year, std::int64_t month) {
  // Exact month of one meter; not scoped to the association.
  auto st = m_db.prepare(std::string(kReadingColumns) + "WHERE meter_id = ?1 AND period_year = ?2 AND period_month = ?3");
  st.bind(1, meter_id).bind(2, year).bind(3, month);
  return one(st);
}

std::optional<ReadingRow> ReadingsRepository::before(std::int64_t meter_id, std::int64_t year, std::int64_t month) {
  // Example: for March 2024 the key is 2024 * 12 + 3 = 24291, so December 2023 (24288) counts as
  // earlier. Among earlier months with an index, newest-first ordering and LIMIT 1 return the
  // closest one, and months whose index_e3 is NULL are passed over.
  auto st = m_db.prepare(std::string(kReadingColumns) +
                         "WHERE meter_id = ?1 AND period_year * 12 + period_month < ?2 * 12 + ?3 "
                         "AND index_e3 IS NOT NULL ORDER BY period_year DESC, period_month DESC LIMIT 1");
  st.bind(1, meter_id).bind(2, year).bind(3, month);
  return one(st);
}

std::optional<ReadingRow> ReadingsRepository::after(std::int64_t meter_id, std::int64_t year, std::int64_t month) {
  // Mirror of before(): strictly later months with an index, oldest first, so the nearest
  // following reading is returned.
  auto st = m_db.prepare(std::string(kReadingColumns) +
                         "WHERE meter_id = ?1 AND period_year * 12 + period_month > ?2 * 12 + ?3 "
                         "AND index_e3 IS NOT NULL ORDER BY period_year, period_month LIMIT 1");
  st.bind(1, meter_id).bind(2, year).bind(3, month);
  return one(st);
}

std::map<std::int64_t, ReadingRow> ReadingsRepository::latest(const std::vector<std::int64_t>& meter_ids) {
  std::map<std::int64_t, ReadingRow> out;
  // An empty list returns an empty map without running a query.
  if (meter_ids.empty()) return out;
  std::string placeholders;
  // For three ids this builds ?,?,? and the loop below binds them at positions 1 to 3 in the
  // list's order.
  for (size_t i = 0; i < meter_ids.size(); ++i) placeholders += i ? ",?" : "?";
  // The newest month of each meter: rows ordered newest first, the first one per meter kept.
  auto st = m_db.prepare(std::string(kReadingColumns) + "WHERE meter_id IN (" + placeholders +
                         ") ORDER BY meter_id, period_year DESC, period_month DESC");
  for (size_t i = 0; i < meter_ids.size(); ++i) st.bind(static_cast<int>(i + 1), meter_ids[i]);
  while (st.step()) {
    auto r = read_reading(st);
    // emplace leaves an existing key alone, so only a meter's first (newest) row is kept; meters
    // with no readings are absent from the map.
    out.emplace(r.meter_id, std::move(r));
  }
  return out;
}

std::vector<ReadingRow> ReadingsRepository::of_meter(std::int64_t meter_id, std::optional<std::int64_t> year,
                                                     std::optional<std::int64_t> month, std::int64_t limit,
                                                     std::int64_t offset) {
  // A year or month bound as NULL drops that filter, each numbered parameter serving both the NULL
  // test and the comparison; pages run newest first, skipping `offset` rows and returning at most
  // `limit`.
  auto st = m_db.prepare(std::string(kReadingColumns) +
                         "WHERE meter_id = ?1 AND (?2 IS NULL OR period_year = ?2) AND (?3 IS NULL OR period_month = ?3) "
                         "ORDER BY period_year DESC, period_month DESC LIMIT ?4 OFFSET ?5");
  st.bind(1, meter_id).bind(2, year).bind(3, month).bind(4, limit).bind(5, offset);
  std::vector<ReadingRow> rows;
  while (st.step()) rows.push_back(read_reading(st));
  return rows;
}

std::int64_t ReadingsRepository::count_of_meter(std::int64_t meter_id, std::optional<std::int64_t> year,
                                                std::optional<std::int64_t> month) {
  // Same filters as of_meter without paging, so it gives the total behind those pages.
  auto st = m_db.prepare(
      "SELECT COUNT(*) FROM meter_readings WHERE meter_id = ?1 AND (?2 IS NULL OR period_year = ?2) "
      "AND (?3 IS NULL OR period_month = ?3)");
  st.bind(1, meter_id).bind(2, year).bind(3, month);
  st.step();
  return st.integer(0);
}

std::vector<std::int64_t> ReadingsRepository::place_history(std::int64_t tenant_id, std::int64_t apartment_id,
                                                            std::int64_t utility_type_id, std::int64_t slot,
                                                            std::int64_t year, std::int64_t month,
                                                            std::int64_t months) {
  // One summed consumption per month over the apartment's meters of this type and slot, for months
  // strictly before year/month, newest first, at most `months` values. A month without readings
  // gives no entry rather than zero: for July 2024 with months = 3 and readings only in June,
  // April and January, the result is those three sums in that order.
  auto st = m_db.prepare(
      "SELECT SUM(r.consumption_e3) FROM meter_readings r JOIN meters m ON m.id = r.meter_id "
      "WHERE m.tenant_id = ?1 AND m.apartment_id = ?2 AND m.utility_type_id = ?3 AND m.slot = ?4 "
      "AND r.period_year * 12 + r.period_month < ?5 * 12 + ?6 "
      "GROUP BY r.period_year, r.period_month ORDER BY r.period_year DESC, r.period_month DESC LIMIT ?7");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, utility_type_id).bind(4, slot).bind(5, year).bind(6, month);
  st.bind(7, months);
  std::vector<std::int64_t> out;
  while (st.step()) out.push_back(st.integer(0));
  return out;
}

std::vector<std::int64_t> ReadingsRepository::apartment_history(std::int64_t tenant_id, std::int64_t apartment_id,
                                                                std::int64_t utility_type_id, std::int64_t year,
                                                                std::int64_t month, std::int64_t months) {
  // Like place_history without the slot filter, so meters of this type in every slot add into one
  // sum per month.
  auto st = m_db.prepare(
      "SELECT SUM(r.consumption_e3) FROM meter_readings r JOIN meters m ON m.id = r.meter_id "
      "WHERE m.tenant_id = ?1 AND m.apartment_id = ?2 AND m.utility_type_id = ?3 "
      "AND r.period_year * 12 + r.period_month < ?4 * 12 + ?5 "
      "GROUP BY r.period_year, r.period_month ORDER BY r.period_year DESC, r.period_month DESC LIMIT ?6");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, utility_type_id).bind(4, year).bind(5, month).bind(6, months);
  std::vector<std::int64_t> out;
  while (st.step()) out.push_back(st.integer(0));
  return out;
}

void ReadingsRepository::set_consumption(std::int64_t id, std::int64_t consumption_e3) {
  // Updates by id alone, with no association check.
  auto st = m_db.prepare("UPDATE meter_readings SET consumption_e3 = ?2 WHERE id = ?1");
  st.bind(1, id).bind(2, consumption_e3);
  st.run();
}

std::map<std::int64_t, std::int64_t> ReadingsRepository::consumption(std::int64_t tenant_id,
                                                                     std::int64_t utility_type_id, std::int64_t year,
                                                                     std::int64_t month) {
  // Apartment id to that month's summed consumption for one utility type; the association is
  // checked on the reading's tenant_id, and apartments without a reading that month are left out
  // of the map.
  auto st = m_db.prepare(
      "SELECT m.apartment_id, SUM(r.consumption_e3) FROM meter_readings r JOIN meters m ON m.id = r.meter_id "
      "WHERE r.tenant_id = ? AND m.utility_type_id = ? AND r.period_year = ? "
      "AND r.period_month = ? GROUP BY m.apartment_id");
  st.bind(1, tenant_id).bind(2, utility_type_id).bind(3, year).bind(4, month);
  std::map<std::int64_t, std::int64_t> out;
  while (st.step()) out[st.integer(0)] = st.integer(1);
  return out;
}

std::optional<ReadingRow> ReadingsRepository::find(std::int64_t tenant_id, std::int64_t id) {
  // Scoped to the association as well as the id, so a reading of another association reads as
  // absent.
  auto st = m_db.prepare(std::string(kReadingColumns) + "WHERE tenant_id = ?1 AND id = ?2");
  st.bind(1, tenant_id).bind(2, id);
  return one(st);
}

void ReadingsRepository::remove(std::int64_t id) {
  auto st = m_db.prepare("DELETE FROM meter_readings WHERE id = ?");
  st.bind(1, id);
  st.run();
}

void ReadingsRepository::journal(const ReadingRow& r, const std::string& action, const std::string& reason,
                                 std::optional<std::int64_t> index_after_e3, std::optional<std::int64_t> user_id,
                                 std::int64_t at) {
  // index_before_e3 is taken from r.index_e3, so r must be the reading as it stood before the
  // change; the new index is passed separately and may be empty.
  auto st = m_db.prepare(
      "INSERT INTO meter_reading_journal (tenant_id, meter_id, reading_id, period_year, period_month, action, reason, "
      "index_before_e3, index_after_e3, user_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, r.tenant_id).bind(2, r.meter_id).bind(3, r.id).bind(4, r.period_year).bind(5, r.period_month);
  st.bind(6, action).bind(7, reason).bind(8, r.index_e3).bind(9, index_after_e3).bind(10, user_id).bind(11, at);
  st.run();
}

std::int64_t ReadingsRepository::journal_count(std::int64_t tenant_id, std::int64_t meter_id) {
  auto st = m_db.prepare("SELECT COUNT(*) FROM meter_reading_journal WHERE tenant_id = ? AND meter_id = ?");
  st.bind(1, tenant_id).bind(2, meter_id);
  st.step();
  return st.integer(0);
}

}  // namespace dv::store
