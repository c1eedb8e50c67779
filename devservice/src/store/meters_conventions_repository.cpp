#include "store/meters_conventions_repository.h"

namespace dv::store {

namespace {

constexpr const char* kRule = "utility_type_id, rule_type, monthly_e3, per_person_e3, average_months, valid_from, valid_until";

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

void bind_rule(Statement& st, int at, const ConventionRule& r) {
  st.bind(at, r.utility_type_id).bind(at + 1, r.rule_type).bind(at + 2, r.monthly_e3).bind(at + 3, r.per_person_e3);
  st.bind(at + 4, r.average_months).bind(at + 5, r.valid_from).bind(at + 6, r.valid_until);
}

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

const std::string kProposalColumns =
    std::string("SELECT id, tenant_id, apartment_id, user_id, reason, status, decision_note, created_at, ") + kRule +
    " FROM convention_proposals ";

std::vector<ConventionRow> read_conventions(Statement& st) {
  std::vector<ConventionRow> out;
  while (st.step()) {
    ConventionRow c;
    c.id = st.integer(0);
    c.tenant_id = st.integer(1);
    c.apartment_id = st.integer(2);
    c.is_auto = st.integer(3) != 0;
    c.basis = st.opt_text(4);
    c.created_at = st.integer(5);
    c.rule = read_rule(st, 6);
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

std::int64_t ConventionsRepository::create(const ConventionRow& row) {
  auto st = m_db.prepare(std::string("INSERT INTO consumption_conventions (tenant_id, apartment_id, is_auto, basis, "
                                     "created_at, ") +
                         kRule + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st.bind(1, row.tenant_id).bind(2, row.apartment_id).bind(3, row.is_auto).bind(4, row.basis).bind(5, row.created_at);
  bind_rule(st, 6, row.rule);
  st.run();
  return m_db.last_insert_id();
}

std::vector<ConventionRow> ConventionsRepository::in_force(std::int64_t tenant_id, std::int64_t apartment_id,
                                                          const std::string& date) {
  auto st = m_db.prepare(std::string("SELECT id, tenant_id, apartment_id, is_auto, basis, created_at, ") + kRule +
                         " FROM consumption_conventions WHERE tenant_id = ?1 AND apartment_id = ?2 AND valid_from <= ?3 "
                         "AND (valid_until IS NULL OR valid_until >= ?3) ORDER BY utility_type_id, id");
  st.bind(1, tenant_id).bind(2, apartment_id).bind(3, date);
  return read_conventions(st);
}

std::vector<ConventionRow> ConventionsRepository::all_in_force(std::int64_t tenant_id, const std::string& date) {
  auto st = m_db.prepare(std::string("SELECT id, tenant_id, apartment_id, is_auto, basis, created_at, ") + kRule +
                         " FROM consumption_conventions WHERE tenant_id = ?1 AND valid_from <= ?2 "
                         "AND (valid_until IS NULL OR valid_until >= ?2) ORDER BY apartment_id, utility_type_id, id");
  st.bind(1, tenant_id).bind(2, date);
  return read_conventions(st);
}

std::int64_t ConventionsRepository::propose(const ProposalRow& row) {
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
  auto st = m_db.prepare(kProposalColumns + "WHERE tenant_id = ? AND id = ?");
  st.bind(1, tenant_id).bind(2, id);
  if (!st.step()) return std::nullopt;
  return read_proposal(st);
}

std::vector<ProposalRow> ConventionsRepository::proposals_of(std::int64_t tenant_id, std::int64_t apartment_id) {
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
  return st.step();
}

void ConventionsRepository::set_proposal_status(std::int64_t id, const std::string& status) {
  auto st = m_db.prepare("UPDATE convention_proposals SET status = ? WHERE id = ?");
  st.bind(1, status).bind(2, id);
  st.run();
}

}  // namespace dv::store
