// The update endpoint's answer: which build is offered, where to download it and its signature.
// Anything malformed is refused with a message that says what is wrong.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <variant>

namespace domusvera::updater {

struct Manifest {
    std::string version;
    std::string notes;
    std::string pub_date;
    std::string url;        // http or https
    std::string signature;  // the minisign signature file, base64-encoded (or as text)
    bool required = false;
    nlohmann::json raw;     // the whole answer, for the interface (it reads `required` itself)
};

struct ManifestError {
    std::string message;
};

// `platform_keys` are tried in order against a `platforms` member (e.g. "linux-x86_64-folder",
// "linux-x86_64"); without a match the top-level `url` and `signature` are used.
std::variant<Manifest, ManifestError> parse_manifest(std::string_view body,
                                                     const std::vector<std::string>& platform_keys);

}  // namespace domusvera::updater
