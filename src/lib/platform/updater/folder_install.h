// Installs a verified folder-install archive: unpacks it beside the running folder, checks that
// it is a whole build of the expected version, then swaps it with the running folder in one
// rename, so the folder is always either the old build or the new one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace domusvera::updater {

// `archive` must already have passed signature verification. The archive holds one top folder
// `domusvera/` with bin/domusvera and the install marker naming `version`. Returns an error text
// (beginning with "install: ") or nothing; on error the running folder is unchanged.
// Runs a program (no shell) with its output discarded and waits for it; an error text when it
// cannot start or does not end with status 0.
std::optional<std::string> run_program(const std::vector<std::string>& argv);

std::optional<std::string> install_folder(const std::filesystem::path& root, const std::filesystem::path& archive,
                                          std::string_view version);

}  // namespace domusvera::updater
