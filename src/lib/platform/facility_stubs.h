// Command surfaces of the notification, updater and process facilities. Their behaviour
// arrives with the notifications and updates work; until then each answers clearly that it
// is not available, so the interface can tell and fall back.
#pragma once

#include "ipc/router.h"

namespace domusvera::platform {

void register_facility_stubs(ipc::Router& router);

}  // namespace domusvera::platform
