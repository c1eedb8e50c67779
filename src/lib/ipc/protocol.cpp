/*
 * Helpers for bridge messages: case-insensitive header lookup, the JSON content-type test, and
 * factories for JSON, null and plain-text error answers.
 */
#include "ipc/protocol.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace domusvera::ipc {

std::optional<std::string> Request::header(std::string_view name) const {
    std::string key(name);
    // Stored names are lower-cased, so the query is lowered to match; "Content-Type" finds
    // "content-type".
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = headers.find(key);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

bool Request::has_json_body() const {
    auto type = header("content-type").value_or("");
    // Parameters are cut off and trailing spaces trimmed, so "Application/JSON ; charset=utf-8"
    // compares as "application/json".
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "application/json";
}

Response Response::json(const nlohmann::json& value) {
    Response r;
    // ensure_ascii keeps the answer plain ASCII; invalid UTF-8 is replaced rather than thrown on.
    r.body = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    return r;
}

// A default Response: status 200, application/json, body null.
Response Response::null() { return Response{}; }

Response Response::error(int status, std::string text) {
    Response r;
    r.status = status;
    r.content_type = "text/plain; charset=utf-8";
    r.body = std::move(text);
    return r;
}

}  // namespace domusvera::ipc
