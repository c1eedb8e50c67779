#include "store/receipts_migrations.h"

namespace dv::store {

// A receipt is a numbered document: it is never deleted, a cancellation only marks it. `payment_id`
// is the apartment payment it made (absent when nothing of it paid bills), so cancelling reverses
// exactly that payment. `number_value` holds the number when it is made of digits, for proposing the
// next free numbers of the series. The cash book holds every cash operation of the association, one row
// per operation, with income and expense as types; entries made for a receipt carry its id, so the
// reversal of a cancelled receipt is found next to the entry it reverses. Bank-book entries of
// receipts are movements of the account they went into, with the receipt's id and number.
const char* const kReceiptsMigration = R"SQL(
CREATE TABLE receipts (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER REFERENCES apartments(id) ON DELETE SET NULL,
  receipt_number TEXT NOT NULL,
  number_value INTEGER,
  receipt_date TEXT NOT NULL,
  payer_name TEXT NOT NULL,
  amount_bani INTEGER NOT NULL,
  payment_method TEXT NOT NULL,
  description TEXT NOT NULL,
  type TEXT,
  status TEXT NOT NULL DEFAULT 'issued',
  amount_in_words TEXT NOT NULL,
  payment_id INTEGER REFERENCES apartment_payments(id) ON DELETE SET NULL,
  cancelled_at INTEGER,
  cancelled_reason TEXT,
  cancelled_by INTEGER,
  created_by INTEGER,
  created_at INTEGER NOT NULL,
  UNIQUE (tenant_id, receipt_number)
);
CREATE INDEX receipts_date ON receipts(tenant_id, receipt_date, id);
CREATE INDEX receipts_number ON receipts(tenant_id, number_value);
CREATE INDEX receipts_apartment ON receipts(apartment_id);
CREATE TABLE receipt_items (
  id INTEGER PRIMARY KEY,
  receipt_id INTEGER NOT NULL REFERENCES receipts(id) ON DELETE CASCADE,
  category TEXT NOT NULL,
  amount_bani INTEGER NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX receipt_items_receipt ON receipt_items(receipt_id, sort_order);
CREATE TABLE cash_register_entries (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  entry_date TEXT NOT NULL,
  type TEXT NOT NULL CHECK (type IN ('income', 'expense')),
  amount_bani INTEGER NOT NULL CHECK (amount_bani > 0),
  document_type TEXT NOT NULL DEFAULT 'chitanta',
  document_number TEXT,
  description TEXT NOT NULL,
  category TEXT,
  notes TEXT,
  receipt_id INTEGER REFERENCES receipts(id) ON DELETE SET NULL,
  provider_invoice_id INTEGER,
  created_by INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX cash_register_entries_date ON cash_register_entries(tenant_id, entry_date, id);
CREATE INDEX cash_register_entries_receipt ON cash_register_entries(receipt_id);
ALTER TABLE bank_account_movements ADD COLUMN receipt_id INTEGER;
ALTER TABLE bank_account_movements ADD COLUMN document_number TEXT;
ALTER TABLE bank_account_movements ADD COLUMN category TEXT;
)SQL";

}  // namespace dv::store
