// set_payment_embed: lets the payment processor's https page load inside the window, or not.
#pragma once

#include "commands/host_state.h"
#include "ipc/protocol.h"

namespace domusvera::commands {

ipc::Response set_payment_embed(HostState& state, const ipc::Request& request);

}  // namespace domusvera::commands
