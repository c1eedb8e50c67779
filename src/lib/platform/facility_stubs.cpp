/*
 * Registers the notification commands, then the updater commands; only the updater receives the
 * host-event sender.
 */
#include "platform/facility_stubs.h"

#include "platform/notifications.h"
#include "platform/updater/updater_commands.h"

namespace domusvera::platform {

void register_facility_stubs(ipc::Router& router, SendHostEvent send_event) {
    register_notification_commands(router);
    updater::register_updater_commands(router, std::move(send_event));
}

}  // namespace domusvera::platform
