#include "store/books_migrations.h"

namespace dv::store {

// A movement typed into a bank book keeps the bank's reference, a note and who wrote it; movements
// written by receipts leave them empty.
const char* const kBooksMigration = R"SQL(
ALTER TABLE bank_account_movements ADD COLUMN reference TEXT;
ALTER TABLE bank_account_movements ADD COLUMN notes TEXT;
ALTER TABLE bank_account_movements ADD COLUMN created_by INTEGER;
CREATE INDEX cash_register_entries_invoice ON cash_register_entries(provider_invoice_id);
)SQL";

}  // namespace dv::store
