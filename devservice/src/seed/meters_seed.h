// The demo association's meter history: a year of monthly readings behind every apartment meter, one
// meter replaced during the year, and verification dates, one of them due soon and one past.
#pragma once

#include "domain/clock.h"
#include "store/database.h"

namespace dv::seed {

// Runs after the distribution's seed, which creates the meters with the working month's reading.
void seed_meter_history(store::Database& db, std::int64_t tenant_id, domain::UnixTime now);

}  // namespace dv::seed
