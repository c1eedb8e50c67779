#include "web/ipc_scheme.h"

#include "platform/test_hooks.h"
#include "policy/navigation_policy.h"
#include "util/callback_guard.h"
#include "util/gobject_ptr.h"
#include "web/scheme_response.h"

#include <cctype>
#include <memory>
#include <string>

namespace domusvera::web {
namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Only the app's own origin may read answers; others get no CORS grant at all.
HeaderList cors_headers(const ipc::Request& request) {
    if (request.origin != policy::kAppOrigin) return {};
    return {{"Access-Control-Allow-Origin", std::string(policy::kAppOrigin)},
            {"Access-Control-Allow-Methods", "POST"},
            {"Access-Control-Allow-Headers", "content-type, x-filename"},
            {"Vary", "Origin"}};
}

// Reads a request body stream to its end without blocking the main loop.
struct BodyRead {
    std::shared_ptr<WebKitURISchemeRequest> request;
    ipc::Request ipc_request;
    util::GObjectPtr<GInputStream> stream;
    util::GObjectPtr<GOutputStream> sink;
    std::function<void(WebKitURISchemeRequest*, ipc::Request)> done;
};

void on_body_spliced(GObject* source, GAsyncResult* result, gpointer user_data) {
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(user_data));
    util::guarded("ipc body", [&] {
        GError* raw_error = nullptr;
        const gssize n = g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &raw_error);
        util::GErrorPtr error(raw_error);
        if (n < 0) {
            finish_request(read->request.get(), 400, "text/plain; charset=utf-8",
                           "Cererea nu a putut fi citită.", cors_headers(read->ipc_request));
            return;
        }
        auto* memory = G_MEMORY_OUTPUT_STREAM(read->sink.get());
        const auto* data = static_cast<const char*>(g_memory_output_stream_get_data(memory));
        read->ipc_request.body.assign(data ? data : "", g_memory_output_stream_get_data_size(memory));
        read->done(read->request.get(), std::move(read->ipc_request));
    });
}

}  // namespace

IpcScheme::IpcScheme(const ipc::Router& router, std::function<WebKitWebView*()> main_view)
    : m_router(router), m_main_view(std::move(main_view)) {}

void IpcScheme::handle(WebKitURISchemeRequest* request) {
    ipc::Request ipc_request;
    const char* path = webkit_uri_scheme_request_get_path(request);
    ipc_request.command = (path && *path == '/') ? path + 1 : (path ? path : "");
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    ipc_request.method = method ? method : "GET";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value))
            ipc_request.headers[lower(name)] = value ? value : "";
    }
    ipc_request.origin = ipc_request.header("origin").value_or("");
    WebKitWebView* main_view = m_main_view();
    ipc_request.from_main_view = main_view && webkit_uri_scheme_request_get_web_view(request) == main_view;

    const char* host_part = nullptr;
    util::GCharPtr host;
    if (GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr)) {
        host.reset(g_strdup(g_uri_get_host(uri)));
        g_uri_unref(uri);
        host_part = host.get();
    }
    if (!host_part || std::string(host_part) != policy::kAppHost) {
        finish_request(request, 404, "text/plain; charset=utf-8", "Adresă de comandă necunoscută.");
        return;
    }

    if (ipc_request.method == "OPTIONS") {
        // CORS preflight: granted only to the app's own pages.
        const bool trusted = ipc::is_trusted_sender(ipc_request);
        finish_request(request, trusted ? 204 : 403, "text/plain; charset=utf-8", "",
                       cors_headers(ipc_request));
        return;
    }

    util::GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
    if (!body) {
        dispatch(request, std::move(ipc_request));
        return;
    }
    auto* read = new BodyRead{util::shared_ref(request), std::move(ipc_request), std::move(body),
                              util::GObjectPtr<GOutputStream>(g_memory_output_stream_new_resizable()),
                              [this](WebKitURISchemeRequest* r, ipc::Request req) { dispatch(r, std::move(req)); }};
    g_output_stream_splice_async(read->sink.get(), read->stream.get(),
                                 static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                                                       G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
                                 G_PRIORITY_DEFAULT, nullptr, on_body_spliced, read);
}

void IpcScheme::dispatch(WebKitURISchemeRequest* request, ipc::Request ipc_request) {
    auto pending = util::shared_ref(request);
    auto headers = cors_headers(ipc_request);
    const std::string label = ipc_request.origin + " " + ipc_request.command;
    ipc::Reply reply([pending, headers, label](ipc::Response response) {
        platform::test_log("ipc " + label + " " + std::to_string(response.status));
        finish_request(pending.get(), response.status, response.content_type, std::move(response.body), headers);
    });
    m_router.dispatch(ipc_request, reply);
}

}  // namespace domusvera::web
