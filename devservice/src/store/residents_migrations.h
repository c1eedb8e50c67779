// The people of an apartment: identity and contact data of residents, and the ownership records.
#pragma once

namespace dv::store {

extern const char* const kResidentsOwnershipMigration;

}  // namespace dv::store
