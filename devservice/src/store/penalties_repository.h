// Late-payment penalties per apartment and original bill period, and the single-use previews of a
// calculation. Amounts in bani, rates in ten-thousandths of a percent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace dv::store {

struct PenaltyRow {
  std::int64_t id = 0;
  std::int64_t tenant_id = 0;
  std::int64_t apartment_id = 0;
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t overdue_bani = 0;
  std::int64_t days_overdue = 0;
  std::int64_t rate_e4 = 0;
  std::int64_t amount_bani = 0;
  std::string status = "active";  // active, paid (billed and settled), waived
  std::optional<std::string> waive_reason;
  std::int64_t calculated_at = 0;
  std::string calculated_on;
  std::optional<std::int64_t> billed_in;
  // Read with the row.
  std::string apartment_number;
};

struct PenaltyQuery {
  std::int64_t tenant_id = 0;
  std::optional<std::string> status;
  std::optional<std::string> search;  // apartment number, literally
  std::int64_t offset = 0;
  std::int64_t limit = 50;
};

struct PenaltySummary {
  std::int64_t total_count = 0, total_bani = 0, overdue_bani = 0;
  std::int64_t active_count = 0, active_bani = 0, waived_count = 0, waived_bani = 0;
};

class PenaltiesRepository {
 public:
  explicit PenaltiesRepository(Database& db) : m_db(db) {}

  std::vector<PenaltyRow> list(const PenaltyQuery& q, std::int64_t& total);
  PenaltySummary summary(const PenaltyQuery& q);
  std::vector<PenaltyRow> of_tenant(std::int64_t tenant_id);
  std::optional<PenaltyRow> find(std::int64_t tenant_id, std::int64_t id);
  // Replaces the row of the apartment and period (a waived or billed row is left as it is).
  void upsert(const PenaltyRow& row);
  void waive(std::int64_t id, const std::string& reason);
  // Active penalties not yet on a bill.
  std::vector<PenaltyRow> unbilled(std::int64_t apartment_id);
  void mark_billed(std::int64_t id, std::int64_t bill_id);

  void save_preview(std::int64_t tenant_id, const std::string& token_hash, const std::string& fingerprint,
                    const std::string& payload, std::int64_t expires_at);
  struct Preview {
    std::string fingerprint;
    std::string payload;
    std::int64_t expires_at = 0;
    bool used = false;
  };
  std::optional<Preview> preview(std::int64_t tenant_id, const std::string& token_hash);
  void use_preview(const std::string& token_hash);

  // Changes to bills, payments and penalties of the association, summed into one text: a preview is
  // stale when this differs.
  std::string fingerprint(std::int64_t tenant_id);

 private:
  Database& m_db;
};

}  // namespace dv::store
