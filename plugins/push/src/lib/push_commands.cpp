/*
 * Answers the push plugin's commands on a computer. status reports that push is unavailable,
 * set_badge checks its argument and then does nothing, and the other five commands return null.
 */
#include "push_commands.h"

#include <nlohmann/json.hpp>

#include <string>

namespace domusvera::push {
namespace {

// Prefixes the plugin name, so "status" becomes "domusvera-push/status".
std::string name(std::string_view command) {
    return std::string(kPluginName) + "/" + std::string(command);
}

ipc::Response status(const ipc::Request&) {
    // A fixed answer: not available, no provider, and the permission is "unsupported".
    return ipc::Response::json(
        {{"available", false}, {"provider", nullptr}, {"permission", "unsupported"}});
}

ipc::Response nothing(const ipc::Request&) { return ipc::Response::null(); }

ipc::Response set_badge(const ipc::Request& request) {
    // Parsing does not throw, so malformed JSON arrives as a discarded value and fails the object
    // check below.
    const auto args = nlohmann::json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    // A non-integer count, such as 2.5 or "3", is rejected with 400 even though a valid one
    // changes nothing.
    if (!args.is_object() || !args.contains("count") || !args["count"].is_number_integer()) {
        return ipc::Response::error(400, "Argument invalid: „count” trebuie să fie un număr întreg.");
    }
    return ipc::Response::null();
}

}  // namespace

void register_push_commands(ipc::Router& router) {
    router.add_sync(name("status"), status);
    router.add_sync(name("set_badge"), set_badge);
    // These five share the handler that ignores the request and answers null.
    for (std::string_view command :
         {"request_permission", "get_token", "take_launch", "clear_delivered", "delete_token"}) {
        router.add_sync(name(command), nothing);
    }
}

}  // namespace domusvera::push
