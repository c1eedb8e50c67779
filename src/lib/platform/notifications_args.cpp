/*
 * Checks the notification and badge command arguments without touching the bus. Each parser
 * returns either the parsed value or a Romanian error text. parse_notify_args needs a non-blank
 * title and accepts a missing or null body. It shortens over-long texts at a character boundary
 * and adds an ellipsis.
 */
#include "platform/notifications_args.h"

#include <nlohmann/json.hpp>

namespace domusvera::platform {
namespace {

// The limits count bytes, not characters; a shortened text ends up to three bytes longer because
// of the appended "…".
constexpr std::size_t kMaxTitle = 500;
constexpr std::size_t kMaxBody = 5000;

}  // namespace

std::variant<NotifyArgs, std::string> parse_notify_args(const nlohmann::json& args) {
    if (!args.is_object() || !args.contains("title") || !args["title"].is_string())
        return std::string("Argument invalid: „title” trebuie să fie un text.");
    NotifyArgs out;
    out.title = args["title"].get<std::string>();
    // A title of only spaces, tabs or line breaks counts as empty; find_first_not_of also gives
    // npos for the empty string.
    if (out.title.find_first_not_of(" \t\r\n") == std::string::npos)
        return std::string("Argument invalid: „title” nu poate fi gol.");
    if (args.contains("body") && !args["body"].is_null()) {
        if (!args["body"].is_string()) return std::string("Argument invalid: „body” trebuie să fie un text.");
        out.body = args["body"].get<std::string>();
    }
    // Keep whole UTF-8 characters when shortening.
    const auto cut = [](std::string& text, std::size_t limit) {
        if (text.size() <= limit) return;
        std::size_t end = limit;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.resize(end);
        text += "…";
    };
    cut(out.title, kMaxTitle);
    cut(out.body, kMaxBody);
    return out;
}

std::variant<long, std::string> parse_badge_count(const nlohmann::json& args) {
    if (!args.is_object() || !args.contains("count"))
        return std::string("Argument invalid: „count” lipsește.");
    const auto& count = args["count"];
    // Null clears the badge just as 0 does.
    if (count.is_null()) return 0L;
    if (!count.is_number_integer())
        return std::string("Argument invalid: „count” trebuie să fie un număr întreg.");
    // Read as long long so that a large value is range-checked before it is narrowed to long.
    const auto value = count.get<long long>();
    if (value < 0 || value > 99999)
        return std::string("Argument invalid: „count” trebuie să fie între 0 și 99999.");
    return static_cast<long>(value);
}

// Only &, < and > are replaced and quotes pass through unchanged; it works byte by byte, so
// multi-byte UTF-8 sequences are copied intact.
std::string escape_markup(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace domusvera::platform
