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
  // Set by hand: why, and the decision that approved it; automatic ones name their source.
  std::optional<std::string> reason;
  std::optional<std::string> approved_by;
  std::optional<std::string> approved_at;
  std::optional<std::int64_t> created_by;
  std::optional<std::string> auto_source;
};

// A convention as the lists show it: with its apartment, utility and author.
struct ConventionListRow {
  ConventionRow c;
  std::string apartment_number;
  std::optional<std::string> building;
  std::optional<std::string> staircase;
  std::string utility_name;
  std::optional<std::string> utility_unit;
  std::optional<std::string> created_by_name;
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

  // Every convention of the association, or of one apartment, by apartment then newest start first.
  std::vector<ConventionListRow> list(std::int64_t tenant_id, std::optional<std::int64_t> apartment_id);
  std::optional<ConventionRow> find(std::int64_t tenant_id, std::int64_t id);
  // Rewrites what an edit may change: the rule's values, the end, the reason and the approval.
  void update(const ConventionRow& row);
  void remove(std::int64_t tenant_id, std::int64_t id);
  // The apartment's conventions made by hand for the utility whose period shares a day with the given one.
  std::vector<ConventionRow> overlapping_manual(std::int64_t tenant_id, std::int64_t apartment_id,
                                                std::int64_t utility_type_id, const std::string& from,
                                                const std::optional<std::string>& until);
  // One line of the journal: the convention as it is after `action` (created, updated, ended, deleted).
  void journal(std::int64_t tenant_id, std::int64_t convention_id, const std::string& action,
               const std::string& snapshot, std::optional<std::int64_t> user_id, std::int64_t at);
  std::int64_t journal_count(std::int64_t tenant_id, std::int64_t convention_id);

  std::int64_t propose(const ProposalRow& row);
  std::optional<ProposalRow> proposal(std::int64_t tenant_id, std::int64_t id);
  // The apartment's proposals, newest first.
  std::vector<ProposalRow> proposals_of(std::int64_t tenant_id, std::int64_t apartment_id);
  bool has_pending(std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t utility_type_id);
  void set_proposal_status(std::int64_t id, const std::string& status);
  // The association's proposals with the status (every status when empty), oldest first.
  std::vector<ProposalRow> proposals(std::int64_t tenant_id, const std::string& status);
  // The administration's decision on a proposal, with the note the resident reads.
  void decide_proposal(std::int64_t id, const std::string& status, const std::string& note);

 private:
  Database& m_db;
};

}  // namespace dv::store
