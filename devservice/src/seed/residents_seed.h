// The demo association's people beyond the owners the register seeds: identity and contact data on
// the owners, a resident's own declaration waiting for the administration, co-owners with their
// shares and a tenant with limited access on a few apartments.
#pragma once

#include "domain/clock.h"
#include "store/database.h"

namespace dv::seed {

void seed_people(store::Database& db, std::int64_t tenant_id, domain::UnixTime now);

}  // namespace dv::seed
