// The notification commands' arguments, checked without the bus (part of the pure core).
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace domusvera::platform {

struct NotifyArgs {
    std::string title;
    std::string body;
};

// Argument checks, without the bus: the title is required text; the body optional text.
std::variant<NotifyArgs, std::string> parse_notify_args(const nlohmann::json& args);
// The badge count: an integer 0..99999 (0 clears) or null (clears); anything else is refused.
std::variant<long, std::string> parse_badge_count(const nlohmann::json& args);
// Escapes &, < and > for servers that read the body as markup, so texts stay texts.
std::string escape_markup(std::string_view text);

}  // namespace domusvera::platform
