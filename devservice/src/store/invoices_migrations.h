// Providers, their invoices with the distribution options, the payments sent to them and the audit
// entries of actions on them.
#pragma once

namespace dv::store {

extern const char* const kProviderInvoicesMigration;

}  // namespace dv::store
