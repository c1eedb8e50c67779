/*
 * Writes command bodies to disk through ipc::write_file. viewing_target decides where an
 * open_bytes body goes under the temporary folder, and write_for_viewing combines that decision
 * with the write.
 */
#include "commands/file_writer.h"

#include "commands/file_name.h"
#include "ipc/file_sink.h"

#include <system_error>

namespace domusvera::commands {

std::optional<std::string> write_file(const std::filesystem::path& path, std::string_view bytes) {
    // Only the response body's text is kept, as the message shown to the user.
    if (auto error = ipc::write_file(path, bytes)) return std::move(error->body);
    return std::nullopt;
}

std::variant<std::filesystem::path, ipc::Response> viewing_target(
    const ipc::Request& request, const std::filesystem::path& temp_root) {
    if (request.has_json_body()) return ipc::Response::error(400, std::string(ipc::kBytesExpected));
    const std::string name = file_name_from_header(request.header("x-filename"));

    const auto folder = temp_root / kTempFolderName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ipc::Response::error(500, ec.message());

    // The folder is created before the type check, so a refused type still leaves the folder in
    // place.
    if (!is_viewable_file_name(name)) return ipc::Response::error(400, std::string(kRefusedTypeText));

    // The name has no separators and is never "." or "..", so this path stays directly inside the
    // folder.
    return folder / name;
}

std::variant<std::filesystem::path, ipc::Response> write_for_viewing(
    const ipc::Request& request, const std::filesystem::path& temp_root) {
    auto target = viewing_target(request, temp_root);
    if (const auto* path = std::get_if<std::filesystem::path>(&target)) {
        // A failed write turns the result into the error response instead of the path.
        if (auto error = ipc::write_file(*path, request.body)) return std::move(*error);
    }
    return target;
}

}  // namespace domusvera::commands
