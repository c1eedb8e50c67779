// Demo data of the associations' configuration: identity and settings, bank accounts, funds, pending
// invitations and a role change, payment confirmations, dated apartment parameters and areas.
#pragma once

#include <cstdint>
#include <string>

#include "store/database.h"

namespace dv::seed {

// Seeds the demo block (`demo_id`) in full and gives the small association (`villa_id`) its identity.
// `now` is the seed's clock; accounts are found at `mail_domain`.
void seed_association_config(store::Database& db, std::int64_t demo_id, std::int64_t villa_id, std::int64_t now,
                             const std::string& mail_domain);

}  // namespace dv::seed
