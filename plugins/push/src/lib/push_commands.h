// The push plugin's seven commands, as the desktop program answers them: native push does not
// exist on a computer, so status says so and the rest do nothing.
#pragma once

#include "ipc/router.h"

#include <string_view>

namespace domusvera::push {

inline constexpr std::string_view kPluginName = "domusvera-push";

// Registers "domusvera-push/<command>" for status, request_permission, get_token, take_launch,
// set_badge, clear_delivered and delete_token.
void register_push_commands(ipc::Router& router);

}  // namespace domusvera::push
