// Demo notifications: one of each type for every member of an association.
#pragma once

#include <cstdint>

#include "store/database.h"

namespace dv::seed {

void seed_notifications(store::Database& db, std::int64_t tenant_id, std::int64_t now);

}  // namespace dv::seed
