// Demo providers and their invoices: five consumption months up to the working month (the month before
// today), with paid, partly paid, overdue, held and spread-over-months invoices and one payment sent to
// a provider nine days ago that no bank statement has confirmed yet.
#pragma once

#include "domain/clock.h"
#include "store/database.h"

namespace dv::seed {

// The six providers of an association; with `with_invoices` also their invoices. Needs the expense
// columns of seed_registry.
void seed_invoices(store::Database& db, std::int64_t tenant_id, domain::UnixTime now, bool with_invoices);

}  // namespace dv::seed
