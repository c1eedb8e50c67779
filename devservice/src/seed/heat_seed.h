// Demo heat configurations and calculations.
#pragma once

#include <cstdint>

#include "domain/clock.h"
#include "store/database.h"

namespace dv::seed {

// The demo block on the thermal-surface method with its last three months calculated, an inactive
// trial on allocators (a month with one reading missing), an old-formula configuration with one
// calculation, and the small association on useful area.
void seed_heat(store::Database& db, std::int64_t demo_tenant, std::int64_t villa_tenant, domain::UnixTime now);

}  // namespace dv::seed
