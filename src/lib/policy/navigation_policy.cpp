/*
 * Decides what the web view may load. Own asset pages, local hosts, frame placeholders and blob
 * URLs of allowed origins stay in the window, and https stays only while a payment embed is
 * active. Other web, mail and phone addresses are sent to the system, and everything else is
 * denied.
 */
#include "policy/navigation_policy.h"

#include "policy/url.h"

namespace domusvera::policy {
namespace {

bool is_local_host(std::string_view host) {
    // Compares the lowercased host from parse_url, so "LOCALHOST" counts as local too.
    return host == kAppHost || host == "127.0.0.1";
}

bool allowed_in_window(const UrlParts& url, bool payment_embed_active) {
    // The asset scheme is allowed whatever its host; the IPC scheme can never be navigated to.
    if (url.scheme == kAssetScheme) return true;
    if (url.scheme == kIpcScheme) return false;
    // A local host is allowed under any scheme apart from the IPC one.
    if (is_local_host(url.host)) return true;
    // Outside local hosts, only https is allowed, and only while the payment embed is active;
    // plain http goes to the system instead.
    return url.scheme == "https" && payment_embed_active;
}

}  // namespace

bool may_open_externally(std::string_view url) {
    const auto parts = parse_url(url);
    if (!parts) return false;
    const auto& s = parts->scheme;
    // Compared against the lowercased scheme, so "HTTPS:" and "MailTo:" qualify too.
    return s == "http" || s == "https" || s == "mailto" || s == "tel";
}

NavigationDecision decide(const NavigationRequest& request) {
    const auto url = parse_url(request.url);
    // A string without a valid scheme is denied outright.
    if (!url) return NavigationDecision::Deny;
    if (allowed_in_window(*url, request.payment_embed_active)) return NavigationDecision::Allow;
    // Frames start on about:blank / about:srcdoc; they inherit the embedding page's origin.
    if (url->scheme == "about" && (url->rest == "blank" || url->rest == "srcdoc"))
        return NavigationDecision::Allow;
    // Object URLs made by one of our own pages (blob:dvapp://localhost/…) stay inside.
    if (url->scheme == "blob") {
        // A blob's rest is its origin URL. The payment flag is not passed on, so a blob from an
        // https page is denied even during a payment.
        const auto inner = parse_url(url->rest);
        if (inner && inner->scheme != "blob" && allowed_in_window(*inner, false))
            return NavigationDecision::Allow;
        return NavigationDecision::Deny;
    }
    return may_open_externally(request.url) ? NavigationDecision::OpenExternally
                                            : NavigationDecision::Deny;
}

NavigationDecision decide_new_window(std::string_view url) {
    return may_open_externally(url) ? NavigationDecision::OpenExternally : NavigationDecision::Deny;
}

}  // namespace domusvera::policy
