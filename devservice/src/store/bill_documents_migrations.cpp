#include "store/bill_documents_migrations.h"

namespace dv::store {

// PNG bytes as hexadecimal text; NULL when the association has no logo.
const char* const kTenantLogoMigration = R"SQL(
ALTER TABLE tenants ADD COLUMN logo_png TEXT;
)SQL";

}  // namespace dv::store
