// Opens addresses and files with the desktop's default application.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace domusvera::platform {

// Launches the default handler of `uri`; the error text on failure. With the test hooks on,
// the launch is only written to the test log.
std::optional<std::string> open_with_default_handler(std::string_view uri);

// For addresses from pages: only http, https, mailto and tel go to the system; errors ignored.
void open_external_url(std::string_view url);

}  // namespace domusvera::platform
