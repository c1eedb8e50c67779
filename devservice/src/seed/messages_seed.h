// The demo association's notice board and messages: a dozen notices (one pinned, one scheduled, two
// expired), about thirty announcements of every type and priority to everyone, to one apartment or
// to a few, some still unread by the resident account, and two direct conversations. The seed puts
// nothing in anyone's notification feed.
#pragma once

#include <string>

#include "domain/clock.h"
#include "store/database.h"

namespace dv::seed {

void seed_messages(store::Database& db, std::int64_t tenant_id, domain::UnixTime now, const std::string& mail_domain);

}  // namespace dv::seed
