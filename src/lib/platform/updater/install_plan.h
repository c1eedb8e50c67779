// Which kind of build is running, and so which package the updater fetches and how it installs
// it: a self-contained folder (replaced whole) or the Debian package (through the package tool).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace domusvera::updater {

enum class InstallKind { Folder, Debian, Unsupported };

// The marker at the top of a folder install; it holds the build's version on its first line.
inline constexpr std::string_view kFolderMarker = ".domusvera-install";

// `executable` is the running program's real path; `marker_exists` tells whether the folder two
// levels up (<root>/bin/domusvera) carries the marker.
InstallKind install_kind(const std::filesystem::path& executable, bool marker_exists);

// The folder install's root for a program at <root>/bin/<name>.
std::filesystem::path folder_root(const std::filesystem::path& executable);

// Keys tried in a manifest's `platforms`, most specific first.
std::vector<std::string> platform_keys(std::string_view target, std::string_view arch, InstallKind kind);

// An error text when the download address does not carry the package this kind installs.
std::optional<std::string> check_package_url(InstallKind kind, std::string_view url);

// The version named by a folder install's marker text, trimmed; empty when there is none.
std::string marker_version(std::string_view marker_text);

// The command that installs a downloaded Debian package: the system's package tool, asking
// for the administrator's approval through polkit. No shell is involved.
std::vector<std::string> debian_install_command(const std::filesystem::path& package);

}  // namespace domusvera::updater
