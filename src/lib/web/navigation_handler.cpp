/*
 * Hooks the view's decide-policy and create signals to the navigation policy. Navigation and
 * new-window actions get a decision from their URI; allowed ones proceed, external ones are
 * ignored in the view and handed to the system opener, and the rest are ignored. create never
 * returns a view, so no popup window opens.
 */
#include "web/navigation_handler.h"

#include "platform/opener.h"
#include "platform/test_hooks.h"
#include "policy/navigation_policy.h"
#include "util/callback_guard.h"

#include <string>

namespace domusvera::web {
namespace {

const char* action_uri(WebKitNavigationAction* action) {
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    return request ? webkit_uri_request_get_uri(request) : nullptr;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer user_data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // Responses keep the engine's default handling.
    }
    const auto* state = static_cast<const commands::HostState*>(user_data);
    // Deny is the default, so a throw inside the guarded block ignores the navigation.
    auto decided = policy::NavigationDecision::Deny;
    std::string uri;
    util::guarded("decide-policy", [&] {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* text = action_uri(action);
        uri = text ? text : "";
        decided = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                      ? policy::decide_new_window(uri)
                      : policy::decide({uri, state->payment_embed_active.load()});
    });
    switch (decided) {
    case policy::NavigationDecision::Allow:
        webkit_policy_decision_use(decision);
        break;
    case policy::NavigationDecision::OpenExternally:
        webkit_policy_decision_ignore(decision);
        util::guarded("open externally", [&] { platform::open_external_url(uri); });
        break;
    case policy::NavigationDecision::Deny:
        webkit_policy_decision_ignore(decision);
        break;
    }
    platform::test_log("navigation " + uri + " " +
                       (decided == policy::NavigationDecision::Allow ? "allow"
                        : decided == policy::NavigationDecision::OpenExternally ? "external" : "deny"));
    // TRUE tells the engine the decision was handled here.
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    util::guarded("create", [&] {
        const char* uri = action_uri(action);
        // Only an external decision opens anything; any other verdict drops the request silently.
        if (uri && policy::decide_new_window(uri) == policy::NavigationDecision::OpenExternally)
            platform::open_external_url(uri);
    });
    return nullptr;  // No new window, ever.
}

}  // namespace

void attach_navigation_handler(WebKitWebView* view, const commands::HostState& state) {
    // The state pointer is passed without ownership, so it must outlive the view as the header
    // requires.
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy),
                     const_cast<commands::HostState*>(&state));
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace domusvera::web
