#pragma once

namespace dv::store {

// The association's logo, printed on its documents.
extern const char* const kTenantLogoMigration;

}  // namespace dv::store
