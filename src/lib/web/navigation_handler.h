// Applies the navigation policy to the web view's decisions and refuses new windows.
#pragma once

#include "commands/host_state.h"

#include <webkit2/webkit2.h>

namespace domusvera::web {

// Connects decide-policy and create on `view`; `state` must outlive the view.
void attach_navigation_handler(WebKitWebView* view, const commands::HostState& state);

}  // namespace domusvera::web
