#include "store/registry_migrations.h"

namespace dv::store {

// The account sheet of each apartment: dated debits and credits in whole bani. The running balance
// is computed when read, from the apartment's balance backwards.
const char* const kApartmentLedgerMigration = R"SQL(
CREATE TABLE apartment_ledger (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  entry_date TEXT NOT NULL,
  description TEXT NOT NULL,
  debit_bani INTEGER NOT NULL DEFAULT 0,
  credit_bani INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX apartment_ledger_apartment ON apartment_ledger(apartment_id, entry_date, id);
CREATE TABLE person_declarations (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  period TEXT NOT NULL,
  persons_count INTEGER NOT NULL,
  declared_at INTEGER NOT NULL
);
)SQL";

// Meter types and the columns of the payment list. Area lists are JSON arrays of identifiers.
const char* const kExpenseCategoriesMigration = R"SQL(
CREATE TABLE utility_types (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  unit TEXT
);
CREATE TABLE expense_categories (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  distribution_method TEXT NOT NULL DEFAULT 'per_apartment',
  utility_type_id INTEGER REFERENCES utility_types(id),
  tariff REAL,
  is_active INTEGER NOT NULL DEFAULT 1,
  display_order INTEGER NOT NULL DEFAULT 0,
  staircase_ids TEXT NOT NULL DEFAULT '[]',
  excluded_apartment_ids TEXT NOT NULL DEFAULT '[]',
  group_name TEXT,
  default_scope_type TEXT NOT NULL DEFAULT 'association',
  is_fund INTEGER NOT NULL DEFAULT 0,
  penalizable INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX expense_categories_tenant ON expense_categories(tenant_id, display_order);
)SQL";

}  // namespace dv::store
