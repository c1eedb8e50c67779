// The running build's version (1.0.8): part of the user agent and of the update endpoint.
// Defined by a file compiled into each executable, so a test build can carry another version
// while sharing every library.
#pragma once

#include <string_view>

namespace domusvera::updater {

std::string_view running_version();

}  // namespace domusvera::updater
