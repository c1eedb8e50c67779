#include "store/config_migrations.h"

namespace dv::store {

// Invitations gain the invitee's name, who invited, and every apartment chosen (the first is also
// kept in invitations.apartment_id, which the invitation page reads). A raise to full control waits
// in role_changes until a second administrator confirms it.
//
// Parameter values are whole ten-thousandths, valid from a day (NULL: since before any dated
// change) until a day (NULL: still valid). Money is in whole bani.
const char* const kAssociationConfigMigration = R"SQL(
ALTER TABLE invitations ADD COLUMN name TEXT;
ALTER TABLE invitations ADD COLUMN invited_by INTEGER REFERENCES users(id) ON DELETE SET NULL;
CREATE TABLE invitation_apartments (
  invitation_id INTEGER NOT NULL REFERENCES invitations(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  PRIMARY KEY (invitation_id, apartment_id)
);
CREATE INDEX invitations_tenant ON invitations(tenant_id, accepted_at);
CREATE TABLE role_changes (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  from_role TEXT NOT NULL,
  to_role TEXT NOT NULL,
  requested_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX role_changes_tenant ON role_changes(tenant_id, user_id);

ALTER TABLE tenants ADD COLUMN city TEXT;
ALTER TABLE tenants ADD COLUMN county TEXT;
ALTER TABLE tenants ADD COLUMN iban TEXT;
ALTER TABLE tenants ADD COLUMN bank_name TEXT;
ALTER TABLE tenants ADD COLUMN settings TEXT NOT NULL DEFAULT '{}';

CREATE TABLE bank_accounts (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  account_name TEXT NOT NULL,
  account_type TEXT NOT NULL DEFAULT 'current',
  iban TEXT NOT NULL,
  bank_name TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'RON',
  opening_balance_bani INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  is_primary INTEGER NOT NULL DEFAULT 0,
  notes TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX bank_accounts_tenant ON bank_accounts(tenant_id);
CREATE TABLE bank_account_movements (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  bank_account_id INTEGER NOT NULL REFERENCES bank_accounts(id) ON DELETE CASCADE,
  movement_date TEXT NOT NULL,
  description TEXT NOT NULL,
  amount_bani INTEGER NOT NULL
);
CREATE INDEX bank_account_movements_account ON bank_account_movements(bank_account_id, movement_date);

CREATE TABLE online_payment_configs (
  tenant_id INTEGER PRIMARY KEY REFERENCES tenants(id) ON DELETE CASCADE,
  merchant_id TEXT,
  secret_key TEXT,
  mode TEXT NOT NULL DEFAULT 'live',
  legacy INTEGER NOT NULL DEFAULT 0,
  verified INTEGER,
  verified_at INTEGER,
  last_result TEXT,
  last_message TEXT,
  last_checks TEXT NOT NULL DEFAULT '[]',
  auto_enable INTEGER NOT NULL DEFAULT 1,
  enabled INTEGER NOT NULL DEFAULT 0,
  enabled_at INTEGER,
  enabled_by INTEGER REFERENCES users(id) ON DELETE SET NULL
);

CREATE TABLE payment_confirmations (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER REFERENCES apartments(id) ON DELETE SET NULL,
  confirmation_number TEXT NOT NULL,
  payment_date TEXT NOT NULL,
  payment_kind TEXT NOT NULL,
  amount_bani INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'issued',
  created_at INTEGER NOT NULL
);
CREATE INDEX payment_confirmations_tenant ON payment_confirmations(tenant_id, payment_date);

CREATE TABLE apartment_parameter_values (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  param_key TEXT NOT NULL,
  value_e4 INTEGER NOT NULL,
  valid_from TEXT,
  valid_until TEXT,
  note TEXT,
  created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX apartment_parameter_values_key ON apartment_parameter_values(apartment_id, param_key, valid_from);
CREATE INDEX apartment_parameter_values_tenant ON apartment_parameter_values(tenant_id, param_key);

CREATE TABLE apartment_groups (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'group',
  sort_order INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX apartment_groups_tenant ON apartment_groups(tenant_id, sort_order);
CREATE TABLE apartment_group_members (
  group_id INTEGER NOT NULL REFERENCES apartment_groups(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  PRIMARY KEY (group_id, apartment_id)
);
)SQL";

}  // namespace dv::store
