#include "store/residents_migrations.h"

namespace dv::store {

// Residents gain their identity document, CNP and contact data (`email` stays the address of the
// account they were invited with; `contact_email` is only a way to reach them). Ownership records are
// the co-owners (with their share, in percent) and the tenants with limited access that the
// administration adds beside the residents.
const char* const kResidentsOwnershipMigration = R"SQL(
ALTER TABLE residents ADD COLUMN cnp TEXT;
ALTER TABLE residents ADD COLUMN id_series TEXT;
ALTER TABLE residents ADD COLUMN id_number TEXT;
ALTER TABLE residents ADD COLUMN phone_secondary TEXT;
ALTER TABLE residents ADD COLUMN contact_email TEXT;
CREATE TABLE ownership_records (
  id INTEGER PRIMARY KEY,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  apartment_id INTEGER NOT NULL REFERENCES apartments(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('owner', 'tenant')),
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  ownership_share REAL,
  phone TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX ownership_records_apartment ON ownership_records(apartment_id, kind, id);
)SQL";

}  // namespace dv::store
