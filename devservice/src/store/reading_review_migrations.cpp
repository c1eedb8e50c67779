#include "store/reading_review_migrations.h"

namespace dv::store {

// A convention made by hand names why (reason) and the decision behind it (approved_by, approved_at,
// free text and a date); an automatic one names its source ("avg_6m"). The journal keeps every
// creation, change, end and deletion with the convention as it was after it (`snapshot`, JSON), so a
// deleted convention stays on record. A reviewed submission keeps the final index the review
// recorded, the reason of a correction or a rejection (the resident sees the latter), who decided and
// when, and whether it was accepted without review.
const char* const kReadingReviewMigration = R"SQL(
ALTER TABLE consumption_conventions ADD COLUMN reason TEXT;
ALTER TABLE consumption_conventions ADD COLUMN approved_by TEXT;
ALTER TABLE consumption_conventions ADD COLUMN approved_at TEXT;
ALTER TABLE consumption_conventions ADD COLUMN created_by INTEGER REFERENCES users(id) ON DELETE SET NULL;
ALTER TABLE consumption_conventions ADD COLUMN auto_source TEXT;
CREATE TABLE consumption_convention_journal (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  convention_id INTEGER NOT NULL,
  action TEXT NOT NULL,
  snapshot TEXT NOT NULL,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX consumption_convention_journal_convention ON consumption_convention_journal(tenant_id, convention_id);
ALTER TABLE reading_submissions ADD COLUMN final_index_e3 INTEGER;
ALTER TABLE reading_submissions ADD COLUMN decision_reason TEXT;
ALTER TABLE reading_submissions ADD COLUMN decided_by INTEGER REFERENCES users(id) ON DELETE SET NULL;
ALTER TABLE reading_submissions ADD COLUMN decided_at INTEGER;
ALTER TABLE reading_submissions ADD COLUMN auto_accepted INTEGER NOT NULL DEFAULT 0;
CREATE INDEX reading_submissions_period ON reading_submissions(tenant_id, period_year, period_month, status);
)SQL";

}  // namespace dv::store
