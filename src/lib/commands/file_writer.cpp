#include "commands/file_writer.h"

#include "commands/file_name.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace domusvera::commands {

std::optional<std::string> write_file(const std::filesystem::path& path, std::string_view bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
    }
    if (!out) {
        const int err = errno != 0 ? errno : EIO;
        return std::string(ipc::kWriteFailedPrefix) + std::strerror(err);
    }
    return std::nullopt;
}

std::variant<std::filesystem::path, ipc::Response> write_for_viewing(
    const ipc::Request& request, const std::filesystem::path& temp_root) {
    if (request.has_json_body()) return ipc::Response::error(400, std::string(ipc::kBytesExpected));
    const std::string name = file_name_from_header(request.header("x-filename"));

    const auto folder = temp_root / kTempFolderName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ipc::Response::error(500, ec.message());

    if (!is_viewable_file_name(name)) return ipc::Response::error(400, std::string(kRefusedTypeText));

    const auto path = folder / name;
    if (auto error = write_file(path, request.body)) return ipc::Response::error(500, *error);
    return path;
}

}  // namespace domusvera::commands
