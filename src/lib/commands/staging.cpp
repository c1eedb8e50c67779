/*
 * Manages the private staging folder through which the page's process hands large documents to the
 * host. stage_bytes writes bytes under a fresh random token. place_staged later validates that
 * token, applies viewing_target's name and type rules, and moves the file into the viewer's
 * folder, after first clearing expired staged files. prepare_staging_folder runs again before the
 * staged file is taken, so a folder replaced or loosened in between is refused.
 */
#include "commands/staging.h"

#include "commands/file_name.h"
#include "commands/file_writer.h"
#include "ipc/file_sink.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace domusvera::commands {
namespace fs = std::filesystem;

fs::path staging_folder(const fs::path& temp_root) { return temp_root / kStagingFolderName; }

bool prepare_staging_folder(const fs::path& temp_root) {
    const auto folder = staging_folder(temp_root);
    std::error_code ec;
    // The error is ignored here; a missing temp root makes the mkdir below fail instead.
    fs::create_directories(temp_root, ec);
    // EEXIST is accepted because a folder left from earlier is checked, not trusted, by the lines
    // below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    // lstat does not follow links, so a symlink planted under this name fails S_ISDIR. A folder
    // owned by another user is refused as well.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    // An existing folder of this user's with other permission bits is set back to 0700.
    if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return false;
    return true;
}

std::string new_staging_token() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device source;
    std::string token;
    token.reserve(32);
    while (token.size() < 32) {
        // Each draw yields hex digits from its low nibbles in turn, up to eight per draw, until 32
        // are collected.
        auto bits = source();
        for (int i = 0; i < 8 && token.size() < 32; ++i, bits >>= 4) token.push_back(kHex[bits & 0xF]);
    }
    return token;
}

bool is_staging_token(std::string_view token) {
    // Exactly 32 lower-case hex characters, which also means a token can never hold '/' or "..",
    // so folder / token stays inside the folder.
    if (token.size() != 32) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<std::string> stage_bytes(const fs::path& temp_root, const void* data, std::size_t size) {
    if (!prepare_staging_folder(temp_root)) return std::nullopt;
    const auto folder = staging_folder(temp_root);
    const auto token = new_staging_token();
    // A non-empty result from write_file means the write failed.
    if (ipc::write_file(folder / token, std::string_view(static_cast<const char*>(data), size))) return std::nullopt;
    return token;
}

void clear_stale_staged(const fs::path& temp_root, fs::file_time_type now) {
    std::error_code ec;
    // An error such as a missing folder ends the loop quietly.
    for (fs::directory_iterator it(staging_folder(temp_root), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        // Only regular files with token names are considered; every other entry is left alone.
        if (!is_staging_token(it->path().filename().string()) || !it->is_regular_file(entry_ec)) continue;
        const auto written = fs::last_write_time(it->path(), entry_ec);
        // With the 10-minute lifetime, a file written 11 minutes before `now` is removed and one
        // written 9 minutes before stays.
        if (!entry_ec && written < now - kStagedLifetime) fs::remove(it->path(), entry_ec);
    }
}

std::variant<fs::path, ipc::Response> place_staged(const ipc::Request& request, const fs::path& temp_root) {
    // This runs before the arguments are checked, so even a rejected request clears expired files.
    clear_stale_staged(temp_root);
    const auto args = nlohmann::json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    if (!args.is_object() || !args.contains("staged") || !args["staged"].is_string() ||
        !is_staging_token(args["staged"].get<std::string>()))
        return ipc::Response::error(400, "Argument invalid: „staged” trebuie să fie un document pregătit.");
    std::optional<std::string> encoded_name;
    // fileName is optional; when it is missing or not a string, the header rules give the default
    // name.
    if (args.contains("fileName") && args["fileName"].is_string()) encoded_name = args["fileName"].get<std::string>();

    const auto staged = staging_folder(temp_root) / args["staged"].get<std::string>();
    struct stat info {};
    // The folder is verified again before the staged file is used; a missing, linked or
    // non-regular entry gets 410.
    if (!prepare_staging_folder(temp_root) || ::lstat(staged.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return ipc::Response::error(410, std::string(kStagedGoneText));

    // The same rules as a byte body, with the name from the arguments instead of the header.
    ipc::Request as_bytes;
    // A request with no body, only a content type and an optional name, so viewing_target can
    // apply its usual rules to it.
    as_bytes.headers["content-type"] = "application/octet-stream";
    if (encoded_name) as_bytes.headers["x-filename"] = *encoded_name;
    auto target = viewing_target(as_bytes, temp_root);
    std::error_code ec;
    if (auto* refused = std::get_if<ipc::Response>(&target)) {
        // A refused name or type also deletes the staged file.
        fs::remove(staged, ec);
        return std::move(*refused);
    }
    const auto& path = std::get<fs::path>(target);
    // Remove an older file of that name first: renaming over it makes some file systems (ext4)
    // write the new file's blocks out on the spot, which for a large document costs more than
    // everything else here.
    if (struct stat old {}; ::lstat(path.c_str(), &old) == 0 && !S_ISDIR(old.st_mode)) fs::remove(path, ec);
    // Within one file system the rename moves the file without copying its bytes.
    fs::rename(staged, path, ec);
    if (ec) {
        // Another file system (or a folder in the way): copy, then drop the staged file.
        std::error_code copy_ec;
        fs::copy_file(staged, path, fs::copy_options::overwrite_existing, copy_ec);
        // The staged file is removed even when the copy failed, so a retry has to stage the bytes
        // again.
        fs::remove(staged, ec);
        if (copy_ec) return ipc::Response::error(500, std::string(ipc::kWriteFailedPrefix) + copy_ec.message());
    }
    return path;
}

}  // namespace domusvera::commands
