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

// Where open_bytes puts a body: check that it is bytes, work out the name, create
// <temp_root>/domusvera-pdf, check the type. Gives the path to write or the error answer; writes nothing.
std::variant<std::filesystem::path, ipc::Response> viewing_target(
    const ipc::Request& request, const std::filesystem::path& temp_root);

// viewing_target, then the body in memory written there. Gives the written path or the error
// answer; nothing is written when the name or type is refused.
std::variant<std::filesystem::path, ipc::Response> write_for_viewing(
    const ipc::Request& request, const std::filesystem::path& temp_root);

}  // namespace domusvera::commands
