// Desktop notifications and the launcher badge: notification/permission_state,
// notification/request_permission, notification/notify (org.freedesktop.Notifications on the
// session bus) and window/set_badge_count (the launcher entry signal that docks read).
#pragma once

#include "ipc/router.h"

namespace domusvera::platform {

void register_notification_commands(ipc::Router& router);

}  // namespace domusvera::platform
