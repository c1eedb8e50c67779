// The command bridge's request and response: what a page POSTs to dvipc://localhost/<name>.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace domusvera::ipc {

struct Request {
    std::string command;  // the path after the host, without the leading '/'
    std::string method = "POST";
    std::string origin;   // the Origin header; empty when the engine sent none
    bool from_main_view = false;  // sent by the main window's web view
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;

    std::optional<std::string> header(std::string_view name) const;
    // JSON arguments (content-type application/json); anything else is a raw byte body.
    bool has_json_body() const;
};

struct Response {
    int status = 200;
    std::string content_type = "application/json";
    std::string body = "null";

    static Response json(const nlohmann::json& value);
    static Response null();
    static Response error(int status, std::string text);
};

// Error texts shared by several commands.
inline constexpr std::string_view kBytesExpected = "Fișierul trebuie trimis ca octeți.";
inline constexpr std::string_view kWriteFailedPrefix = "Nu am putut scrie fișierul: ";

}  // namespace domusvera::ipc
