/*
 * Handles set_payment_embed: takes {"active": bool} and stores the flag in HostState, answering
 * 400 otherwise.
 */
#include "commands/set_payment_embed.h"

#include <nlohmann/json.hpp>

namespace domusvera::commands {

ipc::Response set_payment_embed(HostState& state, const ipc::Request& request) {
    const auto args = nlohmann::json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    // A body that is not JSON, or a JSON value other than an object with a boolean "active", is
    // refused.
    if (!request.has_json_body() || !args.is_object() || !args.contains("active") ||
        !args["active"].is_boolean()) {
        return ipc::Response::error(400, "Argument invalid: „active” trebuie să fie true sau false.");
    }
    state.payment_embed_active.store(args["active"].get<bool>());
    return ipc::Response::null();
}

}  // namespace domusvera::commands
