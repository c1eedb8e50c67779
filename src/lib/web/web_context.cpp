#include "web/web_context.h"

#include "policy/navigation_policy.h"
#include "util/callback_guard.h"
#include "web/scheme_response.h"

#include <string>

namespace domusvera::web {
namespace {

template <typename Scheme>
void on_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
    auto* scheme = static_cast<Scheme*>(user_data);
    if (!util::guarded("scheme request", [&] { scheme->handle(request); })) {
        // The handler threw before answering; the request must still be finished.
        util::guarded("scheme error", [&] {
            finish_request(request, 500, "text/plain; charset=utf-8", "Eroare internă.");
        });
    }
}

}  // namespace

WebContext::WebContext(const ipc::Router& router, std::function<WebKitWebView*()> main_view)
    : m_assets(std::make_unique<AssetScheme>()),
      m_ipc(std::make_unique<IpcScheme>(router, std::move(main_view))) {
    const std::string data_dir = std::string(g_get_user_data_dir()) + "/ro.domusvera.desktop";
    const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/ro.domusvera.desktop";
    util::GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    m_context.reset(webkit_web_context_new_with_website_data_manager(data.get()));

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context.get());
    for (auto scheme : {policy::kAssetScheme, policy::kIpcScheme}) {
        const std::string name(scheme);
        webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
    }
    webkit_web_context_register_uri_scheme(m_context.get(), std::string(policy::kAssetScheme).c_str(),
                                           on_scheme_request<AssetScheme>, m_assets.get(), nullptr);
    webkit_web_context_register_uri_scheme(m_context.get(), std::string(policy::kIpcScheme).c_str(),
                                           on_scheme_request<IpcScheme>, m_ipc.get(), nullptr);
}

}  // namespace domusvera::web
