#include "store/invoices_migrations.h"

namespace dv::store {

// Amounts are whole bani. Area lists are JSON arrays of identifiers, as on the expense columns. A split
// invoice is one record per line, tied together by split_group (the first line's id).
const char* const kProviderInvoicesMigration = R"SQL(
CREATE TABLE providers (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  fiscal_code TEXT,
  iban TEXT,
  bank_name TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL
);
CREATE INDEX providers_tenant ON providers(tenant_id, name);
CREATE TABLE provider_invoices (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  provider_id INTEGER NOT NULL REFERENCES providers(id),
  expense_category_id INTEGER NOT NULL REFERENCES expense_categories(id),
  invoice_number TEXT NOT NULL,
  year INTEGER NOT NULL,
  month INTEGER NOT NULL,
  issue_date TEXT NOT NULL,
  due_date TEXT,
  amount_total_bani INTEGER NOT NULL,
  amount_paid_bani INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'pending',
  paid_at INTEGER,
  currency TEXT NOT NULL DEFAULT 'RON',
  notes TEXT,
  staircase_ids TEXT NOT NULL DEFAULT '[]',
  excluded_apartment_ids TEXT NOT NULL DEFAULT '[]',
  eligible_units INTEGER,
  distribution_months INTEGER NOT NULL DEFAULT 1,
  distribution_start_year INTEGER,
  distribution_start_month INTEGER,
  hold_until TEXT,
  is_held INTEGER NOT NULL DEFAULT 0,
  distributed_bani INTEGER NOT NULL DEFAULT 0,
  in_generated_list INTEGER NOT NULL DEFAULT 0,
  document_path TEXT,
  source TEXT NOT NULL DEFAULT 'manual',
  needs_review INTEGER NOT NULL DEFAULT 0,
  split_group INTEGER,
  split_percent INTEGER,
  split_label TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX provider_invoices_period ON provider_invoices(tenant_id, year, month, issue_date, id);
CREATE INDEX provider_invoices_provider ON provider_invoices(tenant_id, provider_id, invoice_number);
CREATE TABLE provider_payments (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  provider_invoice_id INTEGER NOT NULL REFERENCES provider_invoices(id) ON DELETE CASCADE,
  amount_bani INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'sent',
  sent_at INTEGER NOT NULL,
  cancelled_at INTEGER
);
CREATE INDEX provider_payments_invoice ON provider_payments(provider_invoice_id, status);
CREATE TABLE audit_log (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  action TEXT NOT NULL,
  subject_type TEXT NOT NULL,
  subject_id INTEGER,
  details TEXT,
  created_at INTEGER NOT NULL
);
)SQL";

}  // namespace dv::store
