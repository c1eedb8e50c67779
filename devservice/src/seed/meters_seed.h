// The demo association's meter history: a year of monthly readings behind every apartment meter, one
// meter replaced during the year, verification dates (one due soon, one past), and residents' submitted
// indexes and a convention proposal waiting for the review in the current month.
#pragma once

#include "domain/clock.h"
#include "store/database.h"

namespace dv::seed {

// Runs after the distribution's seed, which creates the meters with the working month's reading.
void seed_meter_history(store::Database& db, std::int64_t tenant_id, domain::UnixTime now);

}  // namespace dv::seed
