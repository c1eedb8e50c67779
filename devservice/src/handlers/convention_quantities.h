// What consumption conventions bill: the quantity of one rule for an apartment's month, and every
// apartment billed on a convention for a utility in a month. One computation serves the readings
// grid, the conventions' previews and lists, and the distribution of metered expenses, so what the
// administrator previews is what the month bills.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "store/database.h"
#include "store/meters_conventions_repository.h"

namespace dv::handlers::convention_quantities {

// The quantity `rule` bills the apartment in the month (thousandths): the persons declared for the
// month (the last declaration before it), and for an average the months with a real reading before
// it; with a slot, only that meter place's history (the grid shows one quantity per meter).
std::optional<std::int64_t> quantity(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id,
                                     const store::ConventionRule& rule, std::int64_t year, std::int64_t month,
                                     std::optional<std::int64_t> slot = std::nullopt);

// The persons declared for the apartment's month, in ten-thousandths.
std::int64_t persons_e4(store::Database& db, std::int64_t tenant_id, std::int64_t apartment_id, std::int64_t year,
                        std::int64_t month);

// Apartments without a reading of the utility in the month that a convention in force bills, with
// the quantity (a convention made by hand before an automatic one).
std::map<std::int64_t, std::int64_t> month_quantities(store::Database& db, std::int64_t tenant_id,
                                                      std::int64_t utility_type_id, std::int64_t year,
                                                      std::int64_t month);

}  // namespace dv::handlers::convention_quantities
