/*
 * Builds the engine context with website data and cache under per-user folders, points it at an
 * optional web-extension folder, and registers the asset and command schemes as secure and
 * CORS-enabled with their handlers. Each scheme object is owned here and passed as raw user data,
 * so it lives as long as this WebContext.
 */
#include "web/web_context.h"

#include "policy/navigation_policy.h"
#include "util/callback_guard.h"
#include "util/gobject_ptr.h"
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

// ../lib/domusvera/web-extensions beside the running program, when it is there.
std::string web_extensions_folder() {
    GError* error = nullptr;
    // Resolves the running binary through /proc/self/exe; a failure gives an empty path, and the
    // extension folder is then not set.
    util::GCharPtr exe(g_file_read_link("/proc/self/exe", &error));
    g_clear_error(&error);
    if (!exe) return {};
    util::GCharPtr bin(g_path_get_dirname(exe.get()));
    util::GCharPtr folder(g_build_filename(bin.get(), "..", "lib", "domusvera", "web-extensions", nullptr));
    // Only an existing directory counts; otherwise empty, so the caller skips it.
    return g_file_test(folder.get(), G_FILE_TEST_IS_DIR) ? std::string(folder.get()) : std::string();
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
    // Without the extension the interface sends documents as request bodies instead.
    if (const auto extensions = web_extensions_folder(); !extensions.empty())
        webkit_web_context_set_web_extensions_directory(m_context.get(), extensions.c_str());

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context.get());
    // Both schemes get the same security treatment so the app's page may fetch the command scheme
    // across origins.
    for (auto scheme : {policy::kAssetScheme, policy::kIpcScheme}) {
        const std::string name(scheme);
        webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
    }
    // No destroy notify: the scheme objects are freed by their unique_ptr members, not by the
    // engine.
    webkit_web_context_register_uri_scheme(m_context.get(), std::string(policy::kAssetScheme).c_str(),
                                           on_scheme_request<AssetScheme>, m_assets.get(), nullptr);
    webkit_web_context_register_uri_scheme(m_context.get(), std::string(policy::kIpcScheme).c_str(),
                                           on_scheme_request<IpcScheme>, m_ipc.get(), nullptr);
}

}  // namespace domusvera::web
