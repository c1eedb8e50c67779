/*
 * Reads and writes late-payment penalties and the previews of a penalty calculation. Every penalty
 * read goes through kPenaltySelect and read_penalty, which also bring in the apartment number.
 * list, summary and of_tenant filter by tenant, and list and summary share the optional status and
 * apartment-number tests of kPenaltyWhere. upsert, waive and mark_billed move a row through its
 * states, and unbilled picks the active rows not yet placed on a bill. Previews are stored under a
 * token hash together with the fingerprint of the association's data, which a caller compares
 * later to detect stale data.
 */
#include "store/penalties_repository.h"

namespace dv::store {

namespace {

// Column order here is the index order read_penalty uses. The trailing space lets a WHERE clause
// be appended directly.
const char* const kPenaltySelect =
    "SELECT p.id, p.tenant_id, p.apartment_id, p.period_year, p.period_month, p.overdue_bani, p.days_overdue, "
    "p.rate_e4, p.amount_bani, p.status, p.waive_reason, p.calculated_at, p.calculated_on, p.billed_in, a.number "
    "FROM penalties p JOIN apartments a ON a.id = p.apartment_id ";

// Reads by column index: a column added to kPenaltySelect must be added here at the same position.
PenaltyRow read_penalty(const Statement& st) {
  PenaltyRow r;
  r.id = st.integer(0);
  r.tenant_id = st.integer(1);
  r.apartment_id = st.integer(2);
  r.year = st.integer(3);
  r.month = st.integer(4);
  r.overdue_bani = st.integer(5);
  r.days_overdue = st.integer(6);
  r.rate_e4 = st.integer(7);
  r.amount_bani = st.integer(8);
  r.status = st.text(9);
  r.waive_reason = st.opt_text(10);
  r.calculated_at = st.integer(11);
  r.calculated_on = st.text(12);
  r.billed_in = st.opt_integer(13);
  r.apartment_number = st.text(14);
  return r;
}

// A null ?2 or ?3 makes its test true for every row, so that filter drops out. A search matches
// the apartment number exactly, not as a pattern.
const char* const kPenaltyWhere =
    "WHERE p.tenant_id = ?1 AND (?2 IS NULL OR p.status = ?2) AND (?3 IS NULL OR a.number = ?3) ";

}  // namespace

std::vector<PenaltyRow> PenaltiesRepository::list(const PenaltyQuery& q, std::int64_t& total) {
  {
    // The count uses the same join and filter as the page query, so total is the number of
    // matching rows before LIMIT and OFFSET.
    auto st = m_db.prepare(std::string("SELECT COUNT(*) FROM penalties p JOIN apartments a ON a.id = p.apartment_id ") +
                           kPenaltyWhere);
    st.bind(1, q.tenant_id).bind(2, q.status).bind(3, q.search);
    // COUNT always yields one row, so the result of step is not checked.
    st.step();
    total = st.integer(0);
  }
  // CAST orders apartment numbers numerically, so '2' sorts before '10'. '10' and '10A' both cast
  // to 10, and the text comparison that follows puts '10' first. p.id breaks any remaining tie.
  auto st = m_db.prepare(std::string(kPenaltySelect) + kPenaltyWhere +
                         "ORDER BY p.period_year DESC, p.period_month DESC, CAST(a.number AS INTEGER), a.number, p.id "
                         "LIMIT ?4 OFFSET ?5");
  st.bind(1, q.tenant_id).bind(2, q.status).bind(3, q.search).bind(4, q.limit).bind(5, q.offset);
  std::vector<PenaltyRow> out;
  while (st.step()) out.push_back(read_penalty(st));
  return out;
}

PenaltySummary PenaltiesRepository::summary(const PenaltyQuery& q) {
  // Each comparison is 1 or 0, so SUM of it counts matching rows. Over no rows SUM gives NULL,
  // which COALESCE turns into 0 and the is_null checks below handle for the counts.
  auto st = m_db.prepare(
      std::string("SELECT COUNT(*), COALESCE(SUM(p.amount_bani), 0), COALESCE(SUM(p.overdue_bani), 0), "
                  "SUM(p.status IN ('active', 'paid')), COALESCE(SUM(CASE WHEN p.status IN ('active', 'paid') THEN "
                  "p.amount_bani END), 0), SUM(p.status = 'waived'), COALESCE(SUM(CASE WHEN p.status = 'waived' THEN "
                  "p.amount_bani END), 0) FROM penalties p JOIN apartments a ON a.id = p.apartment_id ") +
      kPenaltyWhere);
  st.bind(1, q.tenant_id).bind(2, q.status).bind(3, q.search);
  st.step();
  PenaltySummary s;
  s.total_count = st.integer(0);
  s.total_bani = st.integer(1);
  s.overdue_bani = st.integer(2);
  // With no matching rows, SUM of the status test is NULL, so the count is set to 0 explicitly.
  s.active_count = st.is_null(3) ? 0 : st.integer(3);
  s.active_bani = st.integer(4);
  s.waived_count = st.is_null(5) ? 0 : st.integer(5);
  s.waived_bani = st.integer(6);
  return s;
}

std::vector<PenaltyRow> PenaltiesRepository::of_tenant(std::int64_t tenant_id) {
  // Grouped by apartment, then in period order, oldest first.
  auto st = m_db.prepare(std::string(kPenaltySelect) + "WHERE p.tenant_id = ? ORDER BY p.apartment_id, p.period_year, "
                                                "p.period_month");
  st.bind(1, tenant_id);
  std::vector<PenaltyRow> out;
  while (st.step()) out.push_back(read_penalty(st));
  return out;
}

std::optional<PenaltyRow> PenaltiesRepository::find(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare(std::string(kPenaltySelect) + "WHERE p.tenant_id = ? AND p.id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_penalty(st);
}

void PenaltiesRepository::upsert(const PenaltyRow& r) {
  // On the unique period key the row is recalculated only while it is still active and unbilled.
  // For a waived, paid or billed row the WHERE fails, and the statement changes nothing without
  // raising an error. New rows always start as 'active'. status, waive_reason and billed_in are
  // never rewritten by the conflict branch.
  auto st = m_db.prepare(
      "INSERT INTO penalties (tenant_id, apartment_id, period_year, period_month, overdue_bani, days_overdue, rate_e4, "
      "amount_bani, status, calculated_at, calculated_on) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?) "
      "ON CONFLICT (tenant_id, apartment_id, period_year, period_month) DO UPDATE SET "
      "overdue_bani = excluded.overdue_bani, days_overdue = excluded.days_overdue, rate_e4 = excluded.rate_e4, "
      "amount_bani = excluded.amount_bani, calculated_at = excluded.calculated_at, "
      "calculated_on = excluded.calculated_on WHERE penalties.status = 'active' AND penalties.billed_in IS NULL");
  st.bind(1, r.tenant_id).bind(2, r.apartment_id).bind(3, r.year).bind(4, r.month).bind(5, r.overdue_bani);
  st.bind(6, r.days_overdue).bind(7, r.rate_e4).bind(8, r.amount_bani).bind(9, r.calculated_at).bind(10, r.calculated_on);
  st.run();
}

void PenaltiesRepository::waive(std::int64_t id, const std::string& reason) {
  // Sets waived whatever the current status is. A waived row is afterwards skipped by unbilled and
  // left alone by upsert.
  auto st = m_db.prepare("UPDATE penalties SET status = 'waived', waive_reason = ? WHERE id = ?");
  st.bind(1, reason).bind(2, id);
  st.run();
}

std::vector<PenaltyRow> PenaltiesRepository::unbilled(std::int64_t apartment_id) {
  // Filtered by apartment only, with no tenant condition.
  auto st = m_db.prepare(std::string(kPenaltySelect) +
                         "WHERE p.apartment_id = ? AND p.status = 'active' AND p.billed_in IS NULL ORDER BY p.id");
  st.bind(1, apartment_id);
  std::vector<PenaltyRow> out;
  while (st.step()) out.push_back(read_penalty(st));
  return out;
}

void PenaltiesRepository::mark_billed(std::int64_t id, std::int64_t bill_id) {
  // Once billed_in is set, unbilled no longer returns the row and upsert stops recalculating it.
  auto st = m_db.prepare("UPDATE penalties SET billed_in = ? WHERE id = ?");
  st.bind(1, bill_id).bind(2, id);
  st.run();
}

void PenaltiesRepository::save_preview(std::int64_t tenant_id, const std::string& token_hash,
                                       const std::string& fingerprint, const std::string& payload,
                                       std::int64_t expires_at) {
  // Only the hash of the token is stored, and preview looks rows up by that hash and tenant.
  auto st = m_db.prepare(
      "INSERT INTO penalty_previews (token_hash, tenant_id, fingerprint, payload, expires_at) VALUES (?, ?, ?, ?, ?)");
  st.bind(1, token_hash).bind(2, tenant_id).bind(3, fingerprint).bind(4, payload).bind(5, expires_at);
  st.run();
}

std::optional<PenaltiesRepository::Preview> PenaltiesRepository::preview(std::int64_t tenant_id,
                                                                         const std::string& token_hash) {
  auto st = m_db.prepare(
      "SELECT fingerprint, payload, expires_at, used FROM penalty_previews WHERE tenant_id = ? AND token_hash = ?");
  st.bind(1, tenant_id).bind(2, token_hash);
  if (!st.step()) return std::nullopt;
  // used is stored as an integer; any non-zero value reads as true.
  return Preview{st.text(0), st.text(1), st.integer(2), st.integer(3) != 0};
}

void PenaltiesRepository::use_preview(const std::string& token_hash) {
  // Keyed by the token hash alone, without the tenant.
  auto st = m_db.prepare("UPDATE penalty_previews SET used = 1 WHERE token_hash = ?");
  st.bind(1, token_hash);
  st.run();
}

std::string PenaltiesRepository::fingerprint(std::int64_t tenant_id) {
  // Joins three groups with '|'. Each group holds a count, the highest id where present, and sums,
  // separated by ':'. An association with no bills, payments or penalties yields
  // 0:0:0:0|0:0:0|0:0:0. A new bill, a recorded payment, a recalculated amount or a waiver changes
  // at least one part.
  auto st = m_db.prepare(
      "SELECT (SELECT COUNT(*) || ':' || COALESCE(MAX(id), 0) || ':' || COALESCE(SUM(paid_maintenance_bani + "
      "paid_arrears_bani + paid_penalties_bani + paid_rolling_bani + paid_repair_bani + penalties_bani), 0) || ':' || "
      "COALESCE(SUM(superseded_by), 0) FROM bills WHERE tenant_id = ?1) || '|' || (SELECT COUNT(*) || ':' || "
      "COALESCE(MAX(id), 0) || ':' || COALESCE(SUM(amount_bani), 0) FROM apartment_payments WHERE tenant_id = ?1) || "
      "'|' || (SELECT COUNT(*) || ':' || COALESCE(SUM(amount_bani), 0) || ':' || COALESCE(SUM(status = 'waived'), 0) "
      "FROM penalties WHERE tenant_id = ?1)");
  st.bind(1, tenant_id);
  // The outer SELECT has no FROM and always returns one row, so step is not checked.
  st.step();
  return st.text(0);
}

}  // namespace dv::store
