// Consumption conventions of the apartments (the quantity billed for a utility in months without a
// reading) and the residents' proposals of one. Months are stored as their first day; a convention
// or proposal without an end has no valid_until.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

// What a convention and a proposal share: the rule and its months.
struct ConventionRule {
  std::int64_t utility_type_id = 0;
  std::string rule_type = "fixed";  // fixed, per_person, average
  std::optional<std::int64_t> monthly_e3;
  std::optional<std::int64_t> per_person_e3;
  std::optional<std::int64_t> average_months;
  std::string valid_from;
  std::optional<std::string> valid_until;
};

struct ConventionRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t apartment_id = 0;
  ConventionRule rule;
  bool is_auto = false;
  std::optional<std::string> basis;
  std::int64_t created_at = 0;
};

struct ProposalRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t apartment_id = 0;
  std::int64_t user_id = 0;
  ConventionRule rule;
  std::string reason;
  std::string status = "pending";  // pending, approved, rejected, withdrawn
  std::optional<std::string> decision_note;
  std::int64_t created_at = 0;
};

class ConventionsRepository {
 public:
  explicit ConventionsRepository(Database& db) : m_db(db) {}

  std::int64_t create(const ConventionRow& row);
  // The apartment's conventions valid on `date` ("YYYY-MM-DD"), by utility type.
  std::vector<ConventionRow> in_force(std::int64_t tenant_id, std::int64_t apartment_id, const std::string& date);
  // Every apartment's conventions valid on `date`.
  std::vector<ConventionRow> all_in_force(std::int64_t tenant_id, const std::string& date);

  std::int64_t propose(const ProposalRow& row);
  std::optional<ProposalRow> proposal(std::int64_t tenant_id, std::int64_t id);
  // The apartment's proposals, newest first.
  std::vector<ProposalRow> proposals_of(std::int64_t tenant_id, std::int64_t apartment_id);
  bool has_pending(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t utility_type_id);
  void set_proposal_status(std::int64_t id, const std::string& status);

 private:
  Database& m_db;
};

}  // namespace dv::store
