// Writes a command's byte body to a file, either as it arrives in chunks or from memory.
#pragma once

#include "ipc/protocol.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace domusvera::ipc {

// Fills `buffer` with up to `size` bytes; 0 at the end of the body, nullopt when reading failed.
using ChunkReader = std::function<std::optional<std::size_t>(char* buffer, std::size_t size)>;

inline constexpr std::string_view kReadFailedText = "Cererea nu a putut fi citită.";

// Writes everything `read` gives to `path`, replacing any file there, through one reused buffer.
// Nothing is answered on success. On failure a file this call created or truncated is removed and
// the answer says why: 400 kReadFailedText when the body could not be read, 500
// "Nu am putut scrie fișierul: <system text>" when the file could not be written.
std::optional<Response> write_streamed(const std::filesystem::path& path, const ChunkReader& read,
                                       std::size_t chunk_size = std::size_t{1} << 20);

// The same for bytes already in memory.
std::optional<Response> write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace domusvera::ipc
