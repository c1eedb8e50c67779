/*
 * Registers the running program as the desktop handler for the domusvera: scheme.
 * register_deep_link_scheme resolves its own executable and builds a desktop entry around
 * desktop_exec_line. It rewrites the entry only when it differs from the file on disk, then starts
 * two helper tools without waiting for them. No step reports failure to the caller.
 */
#include "platform/deep_link.h"

#include "util/gobject_ptr.h"

#include <gio/gio.h>
#include <glib.h>

#include <string>

namespace domusvera::platform {
namespace {

constexpr const char* kEntryName = "ro.domusvera.desktop-handler.desktop";
constexpr const char* kMimeType = "x-scheme-handler/domusvera";

void spawn_ignoring_failure(const char* const* argv) {
    GError* error = nullptr;
    // The tool runs detached with its output discarded; only a failure to start is seen, and it is
    // cleared.
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL),
                       nullptr, nullptr, nullptr, &error)) {
        g_clear_error(&error);
    }
}

}  // namespace

std::string desktop_exec_line(const std::string& program_path) {
    // Inside a quoted Exec argument, ", `, $ and \ take a backslash; % is doubled for the
    // field-code parser.
    std::string quoted = "\"";
    for (char c : program_path) {
        // Example: /opt/50%/a$b gives "/opt/50%%/a\$b" %u.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\" %u";
}

void register_deep_link_scheme() {
    // /proc/self/exe resolves to the real executable, even when the program was started through a
    // symlink or a relative path.
    util::GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
    if (!program) return;
    // Desktop entry values cannot hold line breaks; such a path cannot be registered.
    if (std::string(program.get()).find_first_of("\n\r") != std::string::npos) return;

    const std::string folder = std::string(g_get_user_data_dir()) + "/applications";
    const std::string path = folder + "/" + kEntryName;
    const std::string content =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=DomusVera\n"
        "Exec=" + desktop_exec_line(program.get()) + "\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "MimeType=" + std::string(kMimeType) + ";\n";

    gchar* existing = nullptr;
    gsize length = 0;
    const bool same = g_file_get_contents(path.c_str(), &existing, &length, nullptr) &&
                      content == std::string(existing, length);
    g_free(existing);
    if (same) return;  // Registered by an earlier start of this same program.

    // The 0700 mode applies only to folders this call creates.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return;
    if (!g_file_set_contents(path.c_str(), content.c_str(), static_cast<gssize>(content.size()), nullptr))
        return;
    const char* refresh[] = {"update-desktop-database", folder.c_str(), nullptr};
    spawn_ignoring_failure(refresh);
    const char* make_default[] = {"xdg-mime", "default", kEntryName, kMimeType, nullptr};
    spawn_ignoring_failure(make_default);
}

}  // namespace domusvera::platform
