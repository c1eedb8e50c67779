// The demo month's distribution: cold and hot water meters in every apartment with the working
// month's readings, and the lines an administrator would put on the month's invoices — common
// electricity in two lines by staircase and one invoice whose lines leave 120,00 lei uncovered.
#pragma once

#include "domain/clock.h"
#include "store/database.h"

namespace dv::seed {

// `demo_id` gets meters, readings and lines; `other_id` (an association without invoices) gets cold
// water meters with the working month's readings. Needs seed_registry and seed_invoices.
void seed_distribution(store::Database& db, std::int64_t demo_id, std::int64_t other_id, domain::UnixTime now);

}  // namespace dv::seed
