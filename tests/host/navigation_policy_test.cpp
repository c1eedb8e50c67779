/*
 * Checks the navigation policy as a table of URLs paired with the embed flag, plus the separate
 * rule for new windows. App and loopback hosts load in place. The external payment page loads in
 * place only while embedding is on, and other web and contact links are handed to the system.
 * Files, data, script, IPC-scheme, foreign blob and unparsable URLs are denied.
 */
#include "policy/navigation_policy.h"

#include <gtest/gtest.h>

namespace dp = domusvera::policy;
using D = dp::NavigationDecision;

TEST(NavigationPolicy, DecisionsTable) {
    struct Case {
        const char* url;
        bool embed;
        D expected;
    };
    // Host matching ignores case but needs the whole host, so userinfo, suffixed domains and extra
    // labels are not local. A blob URL stays only when its inner origin is the app's.
    const Case cases[] = {
        {"dvapp://localhost/index.html", false, D::Allow},
        {"dvapp://localhost/admin/apartments", false, D::Allow},
        {"http://localhost:8787/api/v1/health", false, D::Allow},
        {"https://localhost/", false, D::Allow},
        {"http://127.0.0.1:5173/", false, D::Allow},
        {"ws://127.0.0.1:9/", false, D::Allow},
        {"http://LOCALHOST:1/", false, D::Allow},
        {"https://secure.euplatesc.ro/pay", false, D::OpenExternally},
        {"https://secure.euplatesc.ro/pay", true, D::Allow},
        {"http://example.com/", true, D::OpenExternally},
        {"http://example.com/", false, D::OpenExternally},
        {"mailto:admin@domusvera.ro", false, D::OpenExternally},
        {"tel:+40700000000", false, D::OpenExternally},
        // Look-alikes of the local hosts are other sites.
        {"http://localhost@evil.example/", false, D::OpenExternally},
        {"http://localhost.evil.example/", false, D::OpenExternally},
        {"http://127.0.0.1.evil.example/", false, D::OpenExternally},
        // Frames start blank; our own object URLs stay; nothing else is handed to the system.
        {"about:blank", false, D::Allow},
        {"about:srcdoc", false, D::Allow},
        {"blob:dvapp://localhost/5d1c", false, D::Allow},
        {"blob:https://evil.example/5d1c", true, D::Deny},
        {"dvipc://localhost/save_file", false, D::Deny},
        {"file:///etc/passwd", false, D::Deny},
        {"data:text/html,hi", false, D::Deny},
        {"javascript:alert(1)", false, D::Deny},
        {"not a url", false, D::Deny},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dp::decide({c.url, c.embed}), c.expected) << c.url << " embed=" << c.embed;
    }
}

TEST(NavigationPolicy, NewWindowsAreNeverOpened) {
    // No new window opens inside the app. Outside links go to the system, and app URLs and files
    // are denied, even though the same app URL loads in place.
    EXPECT_EQ(dp::decide_new_window("https://example.com/"), D::OpenExternally);
    EXPECT_EQ(dp::decide_new_window("mailto:x@y.ro"), D::OpenExternally);
    EXPECT_EQ(dp::decide_new_window("dvapp://localhost/index.html"), D::Deny);
    EXPECT_EQ(dp::decide_new_window("file:///tmp/x.pdf"), D::Deny);
}
