// Documents staged by the web process. The page's process writes a document's bytes straight
// to a file in <temp>/domusvera-staging under a random token (copying tens of megabytes through
// the engine's request bodies is slow); open_bytes then names the token, and the host checks the
// name and type, moves the file into the viewer's folder and opens it.
#pragma once

#include "ipc/protocol.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace domusvera::commands {

inline constexpr std::string_view kStagingFolderName = "domusvera-staging";
inline constexpr std::string_view kStagedGoneText = "Documentul pregătit nu mai există. Încearcă din nou.";
// Staged files older than this are someone's abandoned attempt.
inline constexpr std::chrono::minutes kStagedLifetime{10};

std::filesystem::path staging_folder(const std::filesystem::path& temp_root);

// Creates the staging folder if needed and makes sure it is a real folder of this user's that
// nobody else can enter (the temporary folder is shared: another user could have made it first,
// or left a link there). False when it cannot be made so; nothing is staged or taken from it then.
bool prepare_staging_folder(const std::filesystem::path& temp_root);

// 32 lower-case hexadecimal characters from the system's random source.
std::string new_staging_token();
bool is_staging_token(std::string_view token);

// Writes `size` bytes to a new staged file (folder created private to the user); the token, or
// nothing when the folder or file could not be written (nothing is left behind then).
std::optional<std::string> stage_bytes(const std::filesystem::path& temp_root, const void* data, std::size_t size);

// open_bytes with JSON arguments {"staged": token, "fileName": URI-encoded name}: the same name
// and type rules as a byte body; on success the staged file is now <temp>/domusvera-pdf/<name>.
// A refused name or type removes the staged file; a token that names nothing is answered 410
// with kStagedGoneText (the page then sends the bytes instead: its process may see another
// temporary folder, for example inside a sandbox). Staged files past kStagedLifetime are cleared on the way.
std::variant<std::filesystem::path, ipc::Response> place_staged(const ipc::Request& request,
                                                                const std::filesystem::path& temp_root);

// Removes staged files last written before `now - kStagedLifetime`.
void clear_stale_staged(const std::filesystem::path& temp_root,
                        std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

}  // namespace domusvera::commands
