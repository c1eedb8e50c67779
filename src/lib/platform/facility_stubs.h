// Registers the notification, badge, updater and process facilities on the command bridge.
// (The file keeps its first name: these commands were stubs before the facilities existed.)
#pragma once

#include "ipc/router.h"

#include <functional>
#include <string>
#include <string_view>

namespace domusvera::platform {

using SendHostEvent = std::function<void(std::string_view event, std::string payload_json)>;

void register_facility_stubs(ipc::Router& router, SendHostEvent send_event);

}  // namespace domusvera::platform
