// The domusvera: URL scheme on the desktop: registration and the current link.
#pragma once

#include <optional>
#include <string>

namespace domusvera::platform {

// Writes <user data>/applications/ro.domusvera.desktop-handler.desktop (MimeType
// x-scheme-handler/domusvera, Exec the quoted program path and %u) when it is missing or
// different, refreshes the desktop database and makes it the scheme's default handler.
// Every failure is ignored: the program runs, links just will not reach it.
void register_deep_link_scheme();

// The Exec value for a program path: quoted and escaped as desktop entries require.
std::string desktop_exec_line(const std::string& program_path);

}  // namespace domusvera::platform
