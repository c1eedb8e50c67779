// The update endpoint: the build's address template with {{target}}, {{arch}} and
// {{current_version}} filled in (also when the braces arrive percent-encoded).
#pragma once

#include <string>
#include <string_view>

namespace domusvera::updater {

struct EndpointValues {
    std::string target = "linux";
    std::string arch = "x86_64";
    std::string current_version;
};

std::string expand_endpoint(std::string_view pattern, const EndpointValues& values);

// The processor architecture as the endpoint names it (x86_64, aarch64, ...), from uname's machine.
std::string endpoint_arch(std::string_view machine);

}  // namespace domusvera::updater
