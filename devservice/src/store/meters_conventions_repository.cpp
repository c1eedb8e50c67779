/*
 * Reads and writes consumption conventions, their journal and residents' proposals, using prepared
 * SQL statements on the shared Database. Conventions and proposals store the same seven rule
 * columns, so kRule names them once. read_rule and bind_rule map those columns at a given column
 * or parameter offset, and their order must match kRule. Every convention query selects
 * kConventionColumns first, so read_convention reads fixed positions 0 to 17 and any joined
 * columns follow from 18.
 */
#include "store/meters_conventions_repository.h"

namespace dv::store {

namespace {

// This column order fixes the column offsets in read_rule and the parameter offsets in bind_rule.
// Both INSERTs and the proposal SELECT append it unchanged.
constexpr const char* kRule = "utility_type_id, rule_type, monthly_e3, per_person_e3, average_months, valid_from, valid_until";

// Reads the seven rule columns starting at column `at`. Nullable columns go through the opt_
// getters, so a NULL amount stays an empty optional instead of becoming zero.
ConventionRule read_rule(const Statement& st, int at) {
  ConventionRule r;
  r.utility_type_id = st.integer(at);
  r.rule_type = st.text(at + 1);
  r.monthly_e3 = st.opt_integer(at + 2);
  r.per_person_e3 = st.opt_integer(at + 3);
  r.average_months = st.opt_integer(at + 4);
  r.valid_from = st.text(at + 5);
  r.valid_until = st.opt_text(at + 6);
  return r;
}

// Binds the rule to seven consecutive parameters starting at `at`, in kRule order. Callers pass
// the position right after their own columns: 11 for conventions, 7 for proposals.
void bind_rule(Statement& st, int at, const ConventionRule& r) {
  st.bind(at, r.utility_type_id).bind(at + 1, r.rule_type).bind(at + 2, r.monthly_e3).bind(at + 3, r.per_person_e3);
  st.bind(at + 4, r.average_months).bind(at + 5, r.valid_from).bind(at + 6, r.valid_until);
}

// Expects the kProposalColumns layout: the eight proposal columns at 0 to 7, then the rule at 8 to
// 14.
ProposalRow read_proposal(const Statement& st) {
  ProposalRow p;
  p.id = st.integer(0);
  p.tenant_id = st.integer(1);
  p.apartment_id = st.integer(2);
  p.user_id = st.integer(3);
  p.reason = st.text(4);
  p.status = st.text(5);
  p.decision_note = st.opt_text(6);
  p.created_at = st.integer(7);
  p.rule = read_rule(st, 8);
  return p;
}

// The string ends with a space so that callers can append a WHERE clause directly.
const std::string kProposalColumns =
    std::string("SELECT id, tenant_id, apartment_id, user_id, reason, status, decision_note, created_at, ") + kRule +
    " FROM convention_proposals ";

// The convention's own columns, in the order read_convention expects them (13 of them from `at`).
const std::string kConventionColumns =
    std::string("c.id, c.tenant_id, c.apartment_id, c.is_auto, c.basis, c.created_at, c.reason, c.approved_by, "
                "c.approved_at, c.created_by, c.auto_source, ") +
    "c.utility_type_id, c.rule_type, c.monthly_e3, c.per_person_e3, c.average_months, c.valid_from, c.valid_until";

// Reads the eleven convention columns at 0 to 10 and the rule at 11 to 17, so extra selected
// columns must come after 17. is_auto is stored as an integer, and any non-zero value counts as
// automatic.
ConventionRow read_convention(const Statement& st) {
  ConventionRow c;
  c.id = st.integer(0);
  c.tenant_id = st.integer(1);
  c.apartment_id = st.integer(2);
  c.is_auto = st.integer(3) != 0;
  c.basis = st.opt_text(4);
  c.created_at = st.integer(5);
  c.reason = st.opt_text(6);
  c.approved_by = st.opt_text(7);
  c.approved_at = st.opt_text(8);
  c.created_by = st.opt_integer(9);
  c.auto_source = st.opt_text(10);
  c.rule = read_rule(st, 11);
  return c;
}

// Steps until the statement is exhausted; no rows gives an empty vector.
std::vector<ConventionRow> read_conventions(Statement& st) {
  std::vector<ConventionRow> out;
  while (st.step()) out.push_back(read_convention(st));
  return out;
}

}  // namespace

// row.id is ignored and the database's new id is returned. The seventeen placeholders are the ten
// convention columns followed by the seven of kRule, which is why bind_rule starts at 11.
std::int64_t ConventionsRepository::create(const ConventionRow& row) {
  auto st = m_db.prepare(std::string("INSERT INTO consumption_conventions (tenant_id, apartment_id, is_auto, basis, "
                                     "created_at, reason, approved_by, approved_at, created_by, auto_source, ") +
                         kRule + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, row.tenant_id).bind(2, row.apartment_id).bind(3, row.is_auto).bind(4, row.basis).bind(5, row.created_at);
  st.bind(6, row.reason).bind(7, row.approved_by).bind(8, row.approved_at).bind(9, row.created_by);
  st.bind(10, row.auto_source);
  bind_rule(st, 11, row.rule);
  st.run();
  return m_db.last_insert_id();
}

std::vector<ConventionListRow> ConventionsRepository::list(std::int64_t tenant_id,
                                                           std::optional<std::int64_t> apartment_id) {
  // Building, staircase and author use LEFT joins, so a missing one does not hide the convention.
  // The `?2 IS NULL` test lets one statement serve both the whole association and a single
  // apartment.
  auto st = m_db.prepare("SELECT " + kConventionColumns +
                         ", a.number, b.name, s.name, t.name, t.unit, u.name FROM consumption_conventions c "
                         "JOIN apartments a ON a.id = c.apartment_id "
                         "LEFT JOIN buildings b ON b.id = a.building_id "
                         "LEFT JOIN staircases s ON s.id = a.staircase_id "
                         "JOIN utility_types t ON t.id = c.utility_type_id "
                         "LEFT JOIN users u ON u.id = c.created_by "
                         "WHERE c.tenant_id = ?1 AND (?2 IS NULL OR c.apartment_id = ?2) "
                         "ORDER BY c.apartment_id, c.valid_from DESC, c.id DESC");
  st.bind(1, tenant_id).bind(2, apartment_id);
  std::vector<ConventionListRow> out;
  while (st.step()) {
    ConventionListRow r;
    r.c = read_convention(st);
    // Joined columns start at 18, right after the eighteen columns consumed by read_convention.
    r.apartment_number = st.text(18);
    r.building = st.opt_text(19);
    r.staircase = st.opt_text(20);
    r.utility_name = st.text(21);
    r.utility_unit = st.opt_text(22);
    r.created_by_name = st.opt_text(23);
    out.push_back(std::move(r));
  }
  return out;
}

std::optional<ConventionRow> ConventionsRepository::find(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("SELECT " + kConventionColumns +
                         " FROM consumption_conventions c WHERE c.tenant_id = ? AND c.id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_convention(st);
}

void ConventionsRepository::update(const ConventionRow& row) {
  // Numbered parameters let the WHERE keys be ?1 and ?2 while the SET values follow. The utility,
  // rule_type, valid_from, is_auto and authorship keep their created values. An id belonging to
  // another tenant matches nothing.
  auto st = m_db.prepare(
      "UPDATE consumption_conventions SET monthly_e3 = ?3, per_person_e3 = ?4, average_months = ?5, valid_until = ?6, "
      "reason = ?7, approved_by = ?8, approved_at = ?9 WHERE tenant_id = ?1 AND id = ?2");
  st.bind(1, row.tenant_id).bind(2, row.id).bind(3, row.rule.monthly_e3).bind(4, row.rule.per_person_e3);
  st.bind(5, row.rule.average_months).bind(6, row.rule.valid_until).bind(7, row.reason).bind(8, row.approved_by);
  st.bind(9, row.approved_at);
  st.run();
}

void ConventionsRepository::remove(std::int64_t tenant_id, std::int64_t id) {
  auto st = m_db.prepare("DELETE FROM consumption_conventions WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  st.run();
}

std::vector<ConventionRow> ConventionsRepository::overlapping_manual(std::int64_t tenant_id,
                                                                    std::int64_t apartment_id,
                                                                    std::int64_t utility_type_id,
                                                                    const std::string& from,
                                                                    const std::optional<std::string>& until) {
  // Two periods share a day when each starts no later than the other ends, and an open end matches
  // any date. Dates compare as text, which orders "YYYY-MM-DD" correctly. Example: a new period
  // from 2026-03-01 to 2026-05-01 matches a stored one starting 2026-05-01 with no end, but not
  // one ending 2026-02-01. Automatic conventions are never returned.
  auto st = m_db.prepare("SELECT " + kConventionColumns +
                         " FROM consumption_conventions c WHERE c.tenant_id = ?1 AND c.apartment_id = ?2 "
                         "AND c.utility_type_id = ?3 AND c.is_auto = 0 AND (?5 IS NULL OR c.valid_from <= ?5) "
                         "AND (c.valid_until IS NULL OR c.valid_until >= ?4) ORDER BY c.valid_from, c.id");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, utility_type_id).bind(4, from).bind(5, until);
  return read_conventions(st);
}

void ConventionsRepository::journal(std::int64_t tenant_id, std::int64_t convention_id, const std::string& action,
                                    const std::string& snapshot, std::optional<std::int64_t> user_id,
                                    std::int64_t at) {
  auto st = m_db.prepare(
      "INSERT INTO consumption_convention_journal (tenant_id, convention_id, action, snapshot, user_id, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  st.bind(1, tenant_id).bind(2, convention_id).bind(3, action).bind(4, snapshot).bind(5, user_id).bind(6, at);
  st.run();
}

std::int64_t ConventionsRepository::journal_count(std::int64_t tenant_id, std::int64_t convention_id) {
  // COUNT(*) always produces one row, so the result of step is not checked before reading column
  // 0.
  auto st = m_db.prepare("SELECT COUNT(*) FROM consumption_convention_journal WHERE tenant_id = ? AND convention_id = ?");
  st.bind(1, tenant_id).bind(2, convention_id);
  st.step();
  return st.integer(0);
}

// Validity is inclusive at both ends. Every matching row is returned, grouped by utility type;
// within a type, is_auto 0 sorts before 1, and ties are broken by id.
std::vector<ConventionRow> ConventionsRepository::in_force(std::int64_t tenant_id, std::int64_t apartment_id,
                                                          const std::string& date) {
  // Manual conventions come before automatic ones of the same utility, so the first one read wins.
  auto st = m_db.prepare("SELECT " + kConventionColumns +
                         " FROM consumption_conventions c WHERE c.tenant_id = ?1 AND c.apartment_id = ?2 "
                         "AND c.valid_from <= ?3 AND (c.valid_until IS NULL OR c.valid_until >= ?3) "
                         "ORDER BY c.utility_type_id, c.is_auto, c.id");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, date);
  return read_conventions(st);
}

std::vector<ConventionRow> ConventionsRepository::all_in_force(std::int64_t tenant_id, const std::string& date) {
  // Applies the same validity test as in_force across all apartments. Ordering by apartment first
  // makes each apartment's utilities consecutive runs in the same manual-first order.
  auto st = m_db.prepare("SELECT " + kConventionColumns +
                         " FROM consumption_conventions c WHERE c.tenant_id = ?1 AND c.valid_from <= ?2 "
                         "AND (c.valid_until IS NULL OR c.valid_until >= ?2) "
                         "ORDER BY c.apartment_id, c.utility_type_id, c.is_auto, c.id");
  st.bind(1, tenant_id).bind(2, date);
  return read_conventions(st);
}

std::int64_t ConventionsRepository::propose(const ProposalRow& row) {
  // The thirteen placeholders are six proposal columns plus the seven rule columns, so bind_rule
  // starts at 7. decision_note is left NULL, and the new id is returned.
  auto st = m_db.prepare(std::string("INSERT INTO convention_proposals (tenant_id, apartment_id, user_id, reason, status, "
                                     "created_at, ") +
                         kRule + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, row.tenant_id).bind(2, row.apartment_id).bind(3, row.user_id).bind(4, row.reason).bind(5, row.status);
  st.bind(6, row.created_at);
  bind_rule(st, 7, row.rule);
  st.run();
  return m_db.last_insert_id();
}

std::optional<ProposalRow> ConventionsRepository::proposal(std::int64_t tenant_id, std::int64_t id) {
  // kProposalColumns already ends with a space, so the WHERE clause can follow directly.
  auto st = m_db.prepare(kProposalColumns + "WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_proposal(st);
}

std::vector<ProposalRow> ConventionsRepository::proposals_of(std::int64_t tenant_id, std::int64_t apartment_id) {
  // Returns at most the 50 highest ids.
  auto st = m_db.prepare(kProposalColumns + "WHERE tenant_id = ? AND apartment_id = ? ORDER BY id DESC LIMIT 50");
  st.bind(1, tenant_id).bind(2, apartment_id);
  std::vector<ProposalRow> out;
  while (st.step()) out.push_back(read_proposal(st));
  return out;
}

bool ConventionsRepository::has_pending(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t utility_type_id) {
  auto st = m_db.prepare(
      "SELECT 1 FROM convention_proposals WHERE tenant_id = ? AND apartment_id = ? AND utility_type_id = ? AND "
      "status = 'pending'");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, utility_type_id);
  // Returns true as soon as one pending row matches; no column needs to be read.
  return st.step();
}

void ConventionsRepository::set_proposal_status(std::int64_t id, const std::string& status) {
  auto st = m_db.prepare("UPDATE convention_proposals SET status = ? WHERE id = ?");
  st.bind(1, status).bind(2, id);
  st.run();
}

std::vector<ProposalRow> ConventionsRepository::proposals(std::int64_t tenant_id, const std::string& status) {
  // ?2 appears twice, so the single bound status both switches the filter off and supplies the
  // value compared.
  auto st = m_db.prepare(kProposalColumns + "WHERE tenant_id = ?1 AND (?2 = '' OR status = ?2) ORDER BY id");
  st.bind(1, tenant_id).bind(2, status);
  std::vector<ProposalRow> out;
  while (st.step()) out.push_back(read_proposal(st));
  return out;
}

void ConventionsRepository::decide_proposal(std::int64_t id, const std::string& status, const std::string& note) {
  // Unlike set_proposal_status, this also overwrites decision_note.
  auto st = m_db.prepare("UPDATE convention_proposals SET status = ?, decision_note = ? WHERE id = ?");
  st.bind(1, status).bind(2, note).bind(3, id);
  st.run();
}

}  // namespace dv::store
