// Demo data of the register's account sheets and of the payment-list columns with their meter types.
#pragma once

#include <string>

#include "store/database.h"

namespace dv::seed {

// Seeds one association: meter types, the usual columns of a block's payment list, and an account
// sheet for each active apartment that ends at its balance. `today` is YYYY-MM-DD.
void seed_registry(store::Database& db, std::int64_t tenant_id, const std::string& today);

}  // namespace dv::seed
