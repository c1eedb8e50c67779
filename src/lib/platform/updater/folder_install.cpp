/*
 * Installs a folder-install build from a tar.gz archive. It unpacks into a new staging folder
 * beside the install root and checks for the program and a marker naming the expected version. It
 * then swaps the new folder into place. run_program starts tar without a shell and waits for it.
 * The Staging guard deletes the staging folder on every return; after a successful swap that
 * folder holds the previous build, so it is removed too.
 */
#include "platform/updater/folder_install.h"

#include "platform/updater/install_plan.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

extern char** environ;

namespace domusvera::updater {
namespace {

}  // namespace

std::optional<std::string> run_program(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The const_cast only satisfies posix_spawn's signature; the strings in argv stay alive for
    // the whole call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr are opened on /dev/null; only its exit status is reported.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a full path, as in the tar call below;
    // it returns an error number instead of setting errno.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return "nu am putut porni " + argv[0] + ": " + std::strerror(spawned);
    int status = 0;
    // Retries when a signal interrupts the wait; any other failure gives up with a message.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::string("așteptarea după ") + argv[0] + " a eșuat.";
    }
    // A child killed by a signal counts as a failure, the same as a non-zero exit.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return argv[0] + " a eșuat.";
    return std::nullopt;
}

namespace {

std::string random_suffix() {
    std::random_device device;
    std::ostringstream out;
    // Two draws printed in hex back to back; leading zeros are dropped, so the length varies.
    out << std::hex << device() << device();
    return out.str();
}

std::string read_text(const std::filesystem::path& path) {
    // An unopenable file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Removes the staging folder whatever happens below.
struct Staging {
    std::filesystem::path path;
    ~Staging() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

std::optional<std::string> install_folder(const std::filesystem::path& root, const std::filesystem::path& archive,
                                          std::string_view version) {
    namespace fs = std::filesystem;
    const std::string prefix = "install: ";
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return prefix + "dosarul de instalare nu există.";
    // Placed beside root so that the swap below is a rename within one parent directory.
    Staging staging{root.parent_path() / (".domusvera-update-" + random_suffix())};
    // create_directory does not reuse a folder that already exists under that name.
    if (!fs::create_directory(staging.path, ec))
        return prefix + "nu am putut pregăti dosarul de lângă instalare (" + ec.message() + ").";

    // Only a verified archive reaches this point; GNU tar still refuses members with "..".
    if (auto error = run_program({"/usr/bin/tar", "-xzf", archive.string(), "-C", staging.path.string(),
                          "--no-same-owner", "--no-overwrite-dir"}))
        return prefix + "arhiva nu a putut fi despachetată (" + *error + ")";

    const fs::path fresh = staging.path / "domusvera";
    if (!fs::is_regular_file(fresh / "bin" / "domusvera", ec))
        return prefix + "arhiva nu conține programul (domusvera/bin/domusvera).";
    // The marker's first line, trimmed, must equal the expected version exactly: "1.2.3 " passes
    // after trimming, "v1.2.3" does not.
    const std::string found = marker_version(read_text(fresh / kFolderMarker));
    if (found != version)
        return prefix + "arhiva conține versiunea „" + found + "”, nu „" + std::string(version) + "”.";

    // One atomic exchange; where the file system cannot exchange, two renames with a way back.
    if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE) == 0) return std::nullopt;
    // EINVAL or ENOSYS mean the file system or kernel cannot exchange; any other error stops here
    // with root untouched.
    if (errno != EINVAL && errno != ENOSYS)
        return prefix + "nu am putut înlocui dosarul de instalare (" + std::strerror(errno) + ").";
    // Fallback: the running folder is moved aside into staging, then the new one is moved in, so
    // between the two renames root briefly does not exist.
    const fs::path old = staging.path / "old";
    fs::rename(root, old, ec);
    if (ec) return prefix + "nu am putut înlocui dosarul de instalare (" + ec.message() + ").";
    fs::rename(fresh, root, ec);
    if (ec) {
        std::error_code back;
        // Puts the old build back before reporting the failed second rename.
        fs::rename(old, root, back);
        return prefix + "nu am putut înlocui dosarul de instalare (" + ec.message() + ").";
    }
    return std::nullopt;
}

}  // namespace domusvera::updater
