/*
 * Writes to the apartment register, plus the staircase and ledger reads that edits need. Each
 * method prepares one statement on the shared Database, binds positional parameters and runs or
 * steps it, keeping no state between calls. Every statement filters or stamps tenant_id, so an id
 * from another association matches no row. declare_persons pairs an update of the current count
 * with an appended history row, and number_taken lets a caller check a unit number before it
 * creates or updates a unit.
 */
#include "store/apartments_write_repository.h"

namespace dv::store {

// Overwrites all twelve listed columns from the row, so any field the caller left unset becomes
// NULL or its default. person_count, balance_bani, is_active and paperless_slips are left alone
// here and change through their own methods. When id and tenant_id match no row, nothing changes
// and nothing is reported.
void ApartmentsWriteRepository::update(const ApartmentRow& a) {
  auto st = m_db.prepare(
      "UPDATE apartments SET building_id = ?, staircase_id = ?, number = ?, type = ?, floor = ?, rooms = ?, "
      "surface_mp = ?, shares = ?, is_exempt = ?, exempt_reason = ?, hot_water_disconnected = ?, "
      "heating_disconnected = ? WHERE id = ? AND tenant_id = ?");
  st.bind(1, a.building_id).bind(2, a.staircase_id).bind(3, a.number).bind(4, a.type).bind(5, a.floor);
  st.bind(6, a.rooms).bind(7, a.surface_mp).bind(8, a.shares).bind(9, a.is_exempt).bind(10, a.exempt_reason);
  st.bind(11, a.hot_water_disconnected).bind(12, a.heating_disconnected).bind(13, a.id).bind(14, a.tenant_id);
  st.run();
}

// The row is kept, so ledger entries and declarations that refer to it stay valid; queries that
// filter is_active = 1 stop seeing it.
void ApartmentsWriteRepository::deactivate(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("UPDATE apartments SET is_active = 0 WHERE id = ? AND tenant_id = ?");
  st.bind(1, id).bind(2, tenant_id);
  st.run();
}

// The apartment keeps only the latest count, while every call also appends a person_declarations
// row, so repeated declarations for the same period build up as history rather than replacing each
// other.
void ApartmentsWriteRepository::declare_persons(std::int64_t tenant_id, std::int64_t id, const std::string& period,
                                                std::int64_t count, std::int64_t now) {
  auto st = m_db.prepare("UPDATE apartments SET person_count = ? WHERE id = ? AND tenant_id = ?");
  st.bind(1, count).bind(2, id).bind(3, tenant_id);
  st.run();
  auto log = m_db.prepare(
      "INSERT INTO person_declarations (tenant_id, apartment_id, period, persons_count, declared_at) "
      "VALUES (?, ?, ?, ?, ?)");
  log.bind(1, tenant_id).bind(2, id).bind(3, period).bind(4, count).bind(5, now);
  log.run();
}

void ApartmentsWriteRepository::set_paperless(std::int64_t tenant_id, std::int64_t id, bool paperless) {
  auto st = m_db.prepare("UPDATE apartments SET paperless_slips = ? WHERE id = ? AND tenant_id = ?");
  st.bind(1, paperless).bind(2, id).bind(3, tenant_id);
  st.run();
}

// paperless_slips holds 0 or 1, so its SUM is the number of paperless units; COALESCE turns the
// NULL sum of an association with no active units into 0, giving (0, 0). Example: 3 paperless
// units out of 10 active ones give (3, 10).
std::pair<std::int64_t, std::int64_t> ApartmentsWriteRepository::paperless_counts(std::int64_t tenant_id) {
  auto st = m_db.prepare(
      "SELECT COALESCE(SUM(paperless_slips), 0), COUNT(*) FROM apartments WHERE tenant_id = ? AND is_active = 1");
  st.bind(1, tenant_id);
  st.step();
  return {st.integer(0), st.integer(1)};
}

bool ApartmentsWriteRepository::number_taken(std::int64_t tenant_id, const std::string& number,
                                             std::optional<std::int64_t> staircase_id,
                                             std::optional<std::int64_t> building_id,
                                             std::optional<std::int64_t> except_id) {
  // Numbered parameters let ?3 and ?5 be used twice. Example: number "4a" on staircase 7 matches
  // an active "4A" on staircase 7, but not one on staircase 8 or one without a staircase. With no
  // staircase it matches staircase-less units in the same building, or in any building when
  // building_id is also null. except_id keeps the unit being edited from matching itself.
  auto st = m_db.prepare(
      "SELECT 1 FROM apartments WHERE tenant_id = ?1 AND is_active = 1 AND number = ?2 COLLATE NOCASE "
      "AND (?5 IS NULL OR id <> ?5) AND ("
      "(?3 IS NOT NULL AND staircase_id = ?3) OR "
      "(?3 IS NULL AND staircase_id IS NULL AND (?4 IS NULL OR building_id = ?4))) LIMIT 1");
  st.bind(1, tenant_id).bind(2, number).bind(3, staircase_id).bind(4, building_id).bind(5, except_id);
  return st.step();
}

std::vector<StaircaseRow> ApartmentsWriteRepository::staircases(std::int64_t tenant_id) {
  // The inner join drops staircases whose building row is missing; staircase id breaks ties
  // between equal building and staircase names.
  auto st = m_db.prepare(
      "SELECT s.id, s.building_id, s.name, b.name FROM staircases s JOIN buildings b ON b.id = s.building_id "
      "WHERE s.tenant_id = ? ORDER BY b.name, s.name, s.id");
  st.bind(1, tenant_id);
  std::vector<StaircaseRow> rows;
  while (st.step()) rows.push_back({st.integer(0), st.integer(1), st.text(2), st.text(3)});
  return rows;
}

std::optional<StaircaseRow> ApartmentsWriteRepository::staircase(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(
      "SELECT s.id, s.building_id, s.name, b.name FROM staircases s JOIN buildings b ON b.id = s.building_id "
      "WHERE s.tenant_id = ? AND s.id = ?");
  st.bind(1, tenant_id).bind(2, id);
  // A staircase of another association gives nullopt, the same as an unknown id.
  if (!st.step()) return std::nullopt;
  return StaircaseRow{st.integer(0), st.integer(1), st.text(2), st.text(3)};
}

bool ApartmentsWriteRepository::building_exists(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("SELECT 1 FROM buildings WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  return st.step();
}

void ApartmentsWriteRepository::add_ledger_entry(std::int64_t tenant_id, std::int64_t apartment_id,
                                                 const LedgerRow& e) {
  // The entry's own id is ignored; the database assigns one.
  auto st = m_db.prepare(
      "INSERT INTO apartment_ledger (tenant_id, apartment_id, entry_date, description, debit_bani, credit_bani) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, e.date).bind(4, e.description).bind(5, e.debit_bani);
  st.bind(6, e.credit_bani);
  st.run();
}

std::vector<LedgerRow> ApartmentsWriteRepository::ledger(std::int64_t tenant_id, std::int64_t apartment_id) {
  // Rows with the same entry_date keep insertion order through id. Dates compare as text, so the
  // order is chronological only when every entry uses the same zero-padded format.
  auto st = m_db.prepare(
      "SELECT id, entry_date, description, debit_bani, credit_bani FROM apartment_ledger "
      "WHERE tenant_id = ? AND apartment_id = ? ORDER BY entry_date, id");
  st.bind(1, tenant_id).bind(2, apartment_id);
  std::vector<LedgerRow> rows;
  while (st.step()) rows.push_back({st.integer(0), st.text(1), st.text(2), st.integer(3), st.integer(4)});
  return rows;
}

}  // namespace dv::store
