/*
 * Decides how the running build is updated and what it may download. install_kind classifies the
 * install from the marker and the executable's path. platform_keys and check_package_url then
 * choose and check the package for that kind. marker_version reads a folder marker, and
 * debian_install_command builds the package tool's argument list.
 */
#include "platform/updater/install_plan.h"

namespace domusvera::updater {
namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

InstallKind install_kind(const std::filesystem::path& executable, bool marker_exists) {
    // The marker takes precedence, so a folder install under /usr/ still counts as Folder.
    if (marker_exists) return InstallKind::Folder;
    // lexically_normal folds "." and "..", so "/opt/../usr/bin/domusvera" counts as /usr/;
    // symbolic links are not resolved here.
    const std::string text = executable.lexically_normal().string();
    if (text.starts_with("/usr/")) return InstallKind::Debian;
    return InstallKind::Unsupported;
}

std::filesystem::path folder_root(const std::filesystem::path& executable) {
    // Two parent steps: "/opt/domusvera/bin/domusvera" gives "/opt/domusvera".
    return executable.lexically_normal().parent_path().parent_path();
}

std::vector<std::string> platform_keys(std::string_view target, std::string_view arch, InstallKind kind) {
    const std::string base = std::string(target) + "-" + std::string(arch);
    switch (kind) {
        // E.g. target "linux", arch "x86_64", Folder gives {"linux-x86_64-folder",
        // "linux-x86_64"}; Unsupported gets only the generic key.
        case InstallKind::Folder: return {base + "-folder", base};
        case InstallKind::Debian: return {base + "-deb", base};
        case InstallKind::Unsupported: break;
    }
    return {base};
}

std::optional<std::string> check_package_url(InstallKind kind, std::string_view url) {
    // Query and fragment are cut off first, so ".../app.tar.gz?x=1" passes; the suffix test is
    // case-sensitive, so ".TAR.GZ" is refused.
    auto path = url.substr(0, url.find_first_of("?#"));
    switch (kind) {
        case InstallKind::Folder:
            if (ends_with(path, ".tar.gz") || ends_with(path, ".tgz")) return std::nullopt;
            return "install: pachetul oferit nu este o arhivă .tar.gz pentru instalarea din dosar.";
        case InstallKind::Debian:
            if (ends_with(path, ".deb")) return std::nullopt;
            return "install: pachetul oferit nu este un pachet Debian (.deb).";
        case InstallKind::Unsupported: break;
    }
    return "install: această copie a programului nu poate fi actualizată automat "
           "(nu rulează dintr-un pachet instalat sau dintr-un dosar de instalare).";
}

std::string marker_version(std::string_view marker_text) {
    // Only the first line counts; a trailing CR and surrounding spaces or tabs are trimmed, so
    // "1.4.0\r\n" gives "1.4.0".
    auto line = marker_text.substr(0, marker_text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return std::string(line);
}

std::vector<std::string> debian_install_command(const std::filesystem::path& package) {
    // "--" ends apt-get's options, so the package path cannot be read as an option.
    return {"/usr/bin/pkexec", "/usr/bin/apt-get", "install", "-y", "--", package.lexically_normal().string()};
}

}  // namespace domusvera::updater
