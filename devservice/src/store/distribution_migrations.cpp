#include "store/distribution_migrations.h"

namespace dv::store {

// A line cuts an invoice's monthly share: its own column, amount (whole bani), area and method. The
// apartments of an `apartments` area are a JSON array of identifiers; manual amounts a JSON object of
// apartment id → bani. Lines go with their invoice.
const char* const kDistributionLinesMigration = R"SQL(
CREATE TABLE distribution_lines (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  provider_invoice_id INTEGER NOT NULL REFERENCES provider_invoices(id) ON DELETE CASCADE,
  expense_category_id INTEGER NOT NULL REFERENCES expense_categories(id),
  amount_bani INTEGER NOT NULL,
  scope_type TEXT NOT NULL DEFAULT 'association',
  scope_id INTEGER,
  scope_apartment_ids TEXT NOT NULL DEFAULT '[]',
  method TEXT NOT NULL DEFAULT 'per_apartment',
  parameter_key TEXT,
  utility_type_id INTEGER REFERENCES utility_types(id),
  manual_amounts TEXT NOT NULL DEFAULT '{}',
  description TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX distribution_lines_invoice ON distribution_lines(tenant_id, provider_invoice_id, id);
)SQL";

}  // namespace dv::store
