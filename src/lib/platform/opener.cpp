/*
 * Hands addresses and files to the desktop's default application through GIO; with the test hooks
 * on it only records the request in the test log. open_external_url first asks the navigation
 * policy and silently drops an address the policy refuses.
 */
#include "platform/opener.h"

#include "platform/test_hooks.h"
#include "policy/navigation_policy.h"
#include "util/gobject_ptr.h"

#include <gio/gio.h>

namespace domusvera::platform {

std::optional<std::string> open_with_default_handler(std::string_view uri) {
    const std::string text(uri);
    if (test_hooks_enabled()) {
        test_log("open " + text);
        return std::nullopt;
    }
    GError* raw_error = nullptr;
    // The fixed message covers a failure that leaves raw_error null.
    if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &raw_error)) {
        util::GErrorPtr error(raw_error);
        return std::string(error ? error->message : "Nu am putut deschide fișierul.");
    }
    return std::nullopt;
}

void open_external_url(std::string_view url) {
    if (!policy::may_open_externally(url)) return;
    (void)open_with_default_handler(url);  // A failure leaves the navigation denied; nothing else to do.
}

}  // namespace domusvera::platform
