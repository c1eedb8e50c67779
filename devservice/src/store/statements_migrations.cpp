#include "store/statements_migrations.h"

namespace dv::store {

// Uploaded bank statements with their lines, what each posted line recorded (a payment on a unit's
// bills with its confirmation, or an invoice paid). A line's key is
// unique per bank account, so the same payment read from a second or overlapping file is never stored
// (nor booked) twice.
const char* const kStatementsMigration = R"SQL(
CREATE TABLE bank_statements (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  bank_account_id INTEGER REFERENCES bank_accounts(id) ON DELETE SET NULL,
  file_name TEXT NOT NULL DEFAULT '',
  sha256 TEXT NOT NULL,
  content BLOB NOT NULL,
  format TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'pending',
  account_iban TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL DEFAULT 'RON',
  period_start TEXT,
  period_end TEXT,
  opening_bani INTEGER,
  closing_bani INTEGER,
  total_transactions INTEGER NOT NULL DEFAULT 0,
  parsed_lines INTEGER NOT NULL DEFAULT 0,
  duplicates_skipped INTEGER NOT NULL DEFAULT 0,
  auto_applied INTEGER NOT NULL DEFAULT 0,
  uploaded_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  processed_at INTEGER
);
CREATE UNIQUE INDEX bank_statements_file ON bank_statements(tenant_id, sha256);
CREATE TABLE statement_lines (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  statement_id INTEGER NOT NULL REFERENCES bank_statements(id) ON DELETE CASCADE,
  bank_account_id INTEGER NOT NULL,
  line_no INTEGER NOT NULL,
  value_date TEXT NOT NULL,
  booking_date TEXT NOT NULL,
  direction TEXT NOT NULL,
  amount_bani INTEGER NOT NULL,
  currency TEXT NOT NULL DEFAULT 'RON',
  details TEXT NOT NULL DEFAULT '',
  counterparty_name TEXT NOT NULL DEFAULT '',
  counterparty_iban TEXT NOT NULL DEFAULT '',
  bank_reference TEXT NOT NULL DEFAULT '',
  line_key TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'unmatched',
  score INTEGER NOT NULL DEFAULT 0,
  confidence TEXT NOT NULL DEFAULT '',
  reasons TEXT NOT NULL DEFAULT '[]',
  candidates TEXT NOT NULL DEFAULT '[]',
  applied_mode TEXT,
  note TEXT,
  posted_at INTEGER
);
CREATE UNIQUE INDEX statement_lines_key ON statement_lines(bank_account_id, line_key);
CREATE INDEX statement_lines_statement ON statement_lines(statement_id, value_date);
CREATE TABLE statement_postings (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  line_id INTEGER NOT NULL REFERENCES statement_lines(id) ON DELETE CASCADE,
  target_type TEXT NOT NULL,
  target_id INTEGER NOT NULL,
  amount_bani INTEGER NOT NULL,
  fee_bani INTEGER NOT NULL DEFAULT 0,
  payment_id INTEGER,
  confirmation_id INTEGER,
  created_at INTEGER NOT NULL,
  reversed_at INTEGER
);
CREATE INDEX statement_postings_line ON statement_postings(line_id);
)SQL";

// The counterparty's fiscal code, when the bank gives it (a CSV column, CAMT's organisation id, or
// "CIF"/"CUI" in the details).
const char* const kStatementCifMigration = R"SQL(
ALTER TABLE statement_lines ADD COLUMN counterparty_cif TEXT NOT NULL DEFAULT '';
)SQL";

}  // namespace dv::store
