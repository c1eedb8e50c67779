// A year of account history for the demo block, and debts of every age, so the dashboard's charts
// and debt ages have something real to draw.
#pragma once

#include <cstdint>
#include <string>

#include "store/database.h"

namespace dv::seed {

void seed_dashboard_history(store::Database& db, std::int64_t tenant_id, const std::string& today);

}  // namespace dv::seed
