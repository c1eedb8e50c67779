// The demo's cash book beyond the receipts: a few operations typed by hand in the working month and the
// current one (small purchases paid from the cash box and a rent collected in cash), and two bank
// statements of the primary account: one already in the bank book, one with lines still to resolve.
#pragma once

#include <string>

#include "store/database.h"

namespace dv::seed {

void seed_books(store::Database& db, std::int64_t tenant_id, const std::string& today, std::int64_t now);

}  // namespace dv::seed
