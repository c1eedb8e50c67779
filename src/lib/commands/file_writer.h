// Writes command bodies to disk: the viewer's temporary folder and the user's chosen path.
#pragma once

#include "ipc/protocol.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace domusvera::commands {

inline constexpr std::string_view kTempFolderName = "domusvera-pdf";

// Replaces any file at `path`; on failure the error text shown to the user.
std::optional<std::string> write_file(const std::filesystem::path& path, std::string_view bytes);

// The open_bytes steps before the viewer: check the body, work out the name, create
// <temp_root>/domusvera-pdf, check the type, write. Gives the written path or the error answer;
// nothing is written when the name or type is refused.
std::variant<std::filesystem::path, ipc::Response> write_for_viewing(
    const ipc::Request& request, const std::filesystem::path& temp_root);

}  // namespace domusvera::commands
