// Numbered schema migrations; the database records the last one applied in user_version.
#pragma once

#include "store/database.h"

namespace dv::store {

// Applies every migration newer than the database's user_version, each in its own transaction.
void migrate(Database& db);

}  // namespace dv::store
