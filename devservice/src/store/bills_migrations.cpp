#include "store/bills_migrations.h"

namespace dv::store {

// Bills keep a copy of the apartment's identity (a later renumbering does not rewrite an issued list)
// and every amount in whole bani: their own charges, what they carried in, and what was paid of each
// kind. A bill whose rest moved into a later bill is `carried_forward` with `superseded_by` set.
// Payments belong to the apartment; their allocations say which bill and kind each part settled, so
// deleting a month gives the money back to be settled again. The account sheet's charge of a bill
// carries the bill's id, so deleting the month removes exactly that charge.
const char* const kBillsMigration = R"SQL(
CREATE TABLE bills (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL,
  apartment_number TEXT NOT NULL,
  building_name TEXT,
  staircase_name TEXT,
  apartment_type TEXT NOT NULL DEFAULT 'apartment',
  issue_date TEXT NOT NULL,
  due_date TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'generated',
  expenses_bani INTEGER NOT NULL DEFAULT 0,
  penalizable_bani INTEGER NOT NULL DEFAULT 0,
  repair_bani INTEGER NOT NULL DEFAULT 0,
  rolling_bani INTEGER NOT NULL DEFAULT 0,
  arrears_bani INTEGER NOT NULL DEFAULT 0,
  funds_forward_bani INTEGER NOT NULL DEFAULT 0,
  penalties_forward_bani INTEGER NOT NULL DEFAULT 0,
  penalties_bani INTEGER NOT NULL DEFAULT 0,
  paid_maintenance_bani INTEGER NOT NULL DEFAULT 0,
  paid_arrears_bani INTEGER NOT NULL DEFAULT 0,
  paid_penalties_bani INTEGER NOT NULL DEFAULT 0,
  paid_rolling_bani INTEGER NOT NULL DEFAULT 0,
  paid_repair_bani INTEGER NOT NULL DEFAULT 0,
  superseded_by INTEGER REFERENCES bills(id),
  created_at INTEGER NOT NULL,
  UNIQUE (tenant_id, apartment_id, period_year, period_month)
);
CREATE INDEX bills_period ON bills(tenant_id, period_year, period_month);
CREATE INDEX bills_apartment ON bills(apartment_id, period_year, period_month);
CREATE TABLE bill_line_items (
  id INTEGER PRIMARY KEY,
  bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE,
  category_id INTEGER,
  category_name TEXT NOT NULL,
  amount_bani INTEGER NOT NULL,
  distribution_method TEXT,
  quantity REAL,
  unit TEXT,
  fund TEXT,
  penalizable INTEGER NOT NULL DEFAULT 1,
  total_invoice_bani INTEGER,
  invoice_number TEXT,
  provider_name TEXT,
  document_path TEXT,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX bill_line_items_bill ON bill_line_items(bill_id, sort_order);
CREATE TABLE bill_periods (
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL,
  invoice_ids TEXT NOT NULL DEFAULT '[]',
  generated_at INTEGER NOT NULL,
  PRIMARY KEY (tenant_id, period_year, period_month)
);
CREATE TABLE apartment_payments (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  amount_bani INTEGER NOT NULL,
  paid_on TEXT NOT NULL,
  description TEXT NOT NULL,
  method TEXT NOT NULL DEFAULT 'cash',
  status TEXT NOT NULL DEFAULT 'confirmed',
  created_at INTEGER NOT NULL
);
CREATE INDEX apartment_payments_apartment ON apartment_payments(apartment_id, paid_on, id);
CREATE TABLE bill_allocations (
  id INTEGER PRIMARY KEY,
  payment_id INTEGER NOT NULL REFERENCES apartment_payments(id) ON DELETE CASCADE,
  bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE,
  maintenance_bani INTEGER NOT NULL DEFAULT 0,
  arrears_bani INTEGER NOT NULL DEFAULT 0,
  penalties_bani INTEGER NOT NULL DEFAULT 0,
  rolling_bani INTEGER NOT NULL DEFAULT 0,
  repair_bani INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX bill_allocations_payment ON bill_allocations(payment_id);
CREATE INDEX bill_allocations_bill ON bill_allocations(bill_id);
ALTER TABLE apartment_ledger ADD COLUMN bill_id INTEGER;
ALTER TABLE apartment_ledger ADD COLUMN payment_id INTEGER;
CREATE TABLE accounting_periods (
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'open',
  closed_at INTEGER,
  PRIMARY KEY (tenant_id, period_year, period_month)
);
CREATE TABLE penalties (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL,
  overdue_bani INTEGER NOT NULL,
  days_overdue INTEGER NOT NULL,
  rate_e4 INTEGER NOT NULL,
  amount_bani INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'active',
  waive_reason TEXT,
  calculated_at INTEGER NOT NULL,
  calculated_on TEXT NOT NULL,
  billed_in INTEGER REFERENCES bills(id) ON DELETE SET NULL,
  UNIQUE (tenant_id, apartment_id, period_year, period_month)
);
CREATE TABLE penalty_previews (
  token_hash TEXT PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  fingerprint TEXT NOT NULL,
  payload TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE employees (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  position TEXT,
  contract_type TEXT NOT NULL DEFAULT 'full_time',
  monthly_salary_bani INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE payroll_items (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  employee_id INTEGER NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
  period_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL,
  gross_bani INTEGER NOT NULL,
  UNIQUE (employee_id, period_year, period_month)
);
)SQL";

}  // namespace dv::store
