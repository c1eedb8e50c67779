// Scripts the host puts into pages: the opener's click interceptor (every frame), the signal
// that the app's page listens for host events (top frame) and, with the test hooks on, the test
// probe.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace domusvera::web {

void install_user_scripts(WebKitUserContentManager* manager);

// JavaScript that dispatches a host event to the interface: a 'domusvera-host-event'
// CustomEvent on window with detail {event, payload}; `payload_json` is a JSON value.
std::string host_event_script(std::string_view event, std::string_view payload_json);

}  // namespace domusvera::web
