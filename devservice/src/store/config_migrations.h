// The association's configuration: members and pending changes, identity and settings, bank
// accounts, card-payment keys, payment confirmations, dated apartment parameters and areas.
#pragma once

namespace dv::store {

extern const char* const kAssociationConfigMigration;

}  // namespace dv::store
