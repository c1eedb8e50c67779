/*
 * Answers asset-scheme requests: the runtime-config path gets a script built once at construction,
 * and every other path is resolved in the built-in asset table, decompressed and served with a
 * type taken from the entry's key. finish_request is the single exit for this handler and the
 * command bridge; it wraps the body in GBytes so the engine can stream it after the call returns.
 */
#include "web/asset_scheme.h"

#include "assets/asset_lookup.h"
#include "assets/content_type.h"
#include "platform/test_hooks.h"
#include "util/gobject_ptr.h"
#include "web/scheme_response.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace domusvera::web {

void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    std::string body, const HeaderList& headers) {
    // The string moves to the heap so the bytes outlive this call; the GBytes free function
    // deletes it when its last reference drops.
    auto* heap = new std::string(std::move(body));
    util::GBytesPtr bytes(g_bytes_new_with_free_func(
        heap->data(), heap->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, heap));
    util::GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    util::GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    const std::string type(content_type);
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    if (!headers.empty()) {
        SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (const auto& [name, value] : headers)
            soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
        webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers);  // takes ownership
    }
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::string runtime_config_script() {
    const char* env = std::getenv("DOMUSVERA_API_BASE");
    // An empty environment value counts as unset, so the build setting applies.
    const std::string api_base = (env && *env) ? env : DOMUSVERA_BUILD_API_BASE;
    const nlohmann::json config = {{"apiBase", api_base}, {"siteUrl", DOMUSVERA_BUILD_SITE_URL}};
    // JSON with ASCII escapes is a valid JavaScript expression, whatever the values hold.
    return "window.__DOMUSVERA_CONFIG__ = " +
           config.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + ";\n";
}

// Built once, so later changes to the environment do not reach the served script.
AssetScheme::AssetScheme() : m_runtime_config(runtime_config_script()) {}

void AssetScheme::handle(WebKitURISchemeRequest* request) {
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    const std::string path = raw_path ? raw_path : "/";
    if (path == "/runtime-config.js") {
        finish_request(request, 200, "text/javascript; charset=utf-8", m_runtime_config,
                       {{"Cache-Control", "no-store"}});
        return;
    }
    const auto* entry = assets::resolve_asset(assets::built_in_assets(), path);
    if (!entry) {
        finish_request(request, 404, "text/plain; charset=utf-8", "Fișierul nu există.");
        return;
    }
    platform::test_log("asset " + path + " -> " + std::string(entry->key));
    // A failure to decompress becomes a 500, distinct from the 404 for an unknown path.
    auto bytes = assets::decompress(*entry);
    if (!bytes) {
        finish_request(request, 500, "text/plain; charset=utf-8", "Fișierul nu a putut fi citit.");
        return;
    }
    // The type comes from the entry's key, not the requested path, so a path resolved to another
    // entry is served with that entry's type.
    finish_request(request, 200, assets::content_type_for(entry->key), std::move(*bytes));
}

}  // namespace domusvera::web
