// Registers the host's commands on the bridge: save_file, open_bytes, set_payment_embed, the
// opener and deep-link commands, host-events/listening, the push plugin and the facility stubs.
#pragma once

#include "commands/host_state.h"
#include "ipc/router.h"

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace domusvera::commands {

struct HostCommandContext {
    HostState& state;
    std::function<GtkWindow*()> parent_window;
    std::function<std::optional<std::string>()> current_deep_link;
    // Sends a host event to the interface (the updater's progress).
    std::function<void(std::string_view event, std::string payload_json)> send_event;
    // The window's page says it listens for host events (see ipc/host_event_queue.h).
    std::function<void()> page_listening;
};

// `context` must outlive the router's use.
void register_host_commands(ipc::Router& router, const HostCommandContext& context);

}  // namespace domusvera::commands
