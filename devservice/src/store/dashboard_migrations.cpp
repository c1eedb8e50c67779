#include "store/dashboard_migrations.h"

namespace dv::store {

// The dashboard and the analyses sum an association's account sheets by month; the sheet's own index
// starts with the apartment, so these reads get one that starts with the association and the date.
const char* const kDashboardIndexesMigration = R"SQL(
CREATE INDEX apartment_ledger_tenant_date ON apartment_ledger(tenant_id, entry_date);
)SQL";

}  // namespace dv::store
