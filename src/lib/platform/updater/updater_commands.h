// The updater and process facilities on the command bridge: updater/check,
// updater/download_and_install (progress as `updater://progress` host events) and
// process/restart. Network transfer runs on the main loop through libsoup; verification and
// installation run on a worker thread; nothing is written or run before the signature verified.
#pragma once

#include "ipc/router.h"

#include <functional>
#include <string>
#include <string_view>

namespace domusvera::updater {

using SendEvent = std::function<void(std::string_view event, std::string payload_json)>;

inline constexpr std::string_view kProgressEvent = "updater://progress";

void register_updater_commands(ipc::Router& router, SendEvent send_event);

}  // namespace domusvera::updater
