/*
 * Turns each command-scheme request into an ipc::Request (command from the path, lower-cased
 * headers, origin, whether the main view sent it) and answers it. Foreign hosts get a 404 and
 * OPTIONS preflights are answered here; bodiless requests go straight to the router, while bodies
 * run on a GTask worker, streamed to a file for file-body commands or read whole otherwise. The
 * worker's callback then finishes the request on the main thread, holding it by a shared reference
 * meanwhile.
 */
#include "web/ipc_scheme.h"

#include "ipc/file_sink.h"
#include "platform/test_hooks.h"
#include "policy/navigation_policy.h"
#include "util/callback_guard.h"
#include "util/gobject_ptr.h"
#include "web/scheme_response.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace domusvera::web {
namespace {

// Header names are folded to lower case so the map has one key per name whatever its spelling, and
// the origin lookup can use "origin".
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Only the app's own origin may read answers; others get no CORS grant at all.
HeaderList cors_headers(const ipc::Request& request) {
    // An empty or foreign origin gets no headers at all, so the engine withholds the answer from
    // that page's script.
    if (request.origin != policy::kAppOrigin) return {};
    return {{"Access-Control-Allow-Origin", std::string(policy::kAppOrigin)},
            {"Access-Control-Allow-Methods", "POST"},
            {"Access-Control-Allow-Headers", "content-type, x-filename"},
            {"Vary", "Origin"}};
}

void answer_request(WebKitURISchemeRequest* request, const ipc::Request& ipc_request, ipc::Response response) {
    platform::test_log("ipc " + ipc_request.origin + " " + ipc_request.command + " " + std::to_string(response.status));
    finish_request(request, response.status, response.content_type, std::move(response.body), cors_headers(ipc_request));
}

// Reads a request body to its end on a worker thread (the engine's body stream is blocking),
// in large chunks, then continues on the main thread.
struct BodyRead {
    // A shared reference keeps the request alive after handle has returned.
    std::shared_ptr<WebKitURISchemeRequest> request;
    ipc::Request ipc_request;
    util::GObjectPtr<GInputStream> stream;
    std::function<void(WebKitURISchemeRequest*, ipc::Request)> done;
    bool failed = false;
};

void read_body_in_thread(GTask*, gpointer, gpointer task_data, GCancellable*) {
    auto* read = static_cast<BodyRead*>(task_data);
    // Each round grows the body by 1 MiB and reads into the new tail; a 2.5 MiB body takes rounds
    // of 1 MiB, 1 MiB and 0.5 MiB, and the short last read ends the loop.
    constexpr gsize kChunk = 1 << 20;
    std::string& body = read->ipc_request.body;
    for (;;) {
        const auto used = body.size();
        body.resize(used + kChunk);
        gsize n = 0;
        GError* error = nullptr;
        const bool ok = g_input_stream_read_all(read->stream.get(), body.data() + used, kChunk, &n, nullptr, &error);
        body.resize(used + n);
        if (!ok) {
            g_clear_error(&error);
            read->failed = true;
            return;
        }
        // read_all stops short only at end of stream, so a short read ends the body; an exact
        // multiple of the chunk costs one more empty round.
        if (n < kChunk) return;
    }
}

// Reads a raw body on a worker thread straight into a file-body command's file, through one
// reused buffer, then finishes the command on the main thread.
struct BodyToFile {
    std::shared_ptr<WebKitURISchemeRequest> request;
    ipc::Request ipc_request;  // without the body
    util::GObjectPtr<GInputStream> stream;
    const ipc::FileBodyCommand* command;
    std::filesystem::path path;
    std::optional<ipc::Response> error;
};

void write_body_in_thread(GTask*, gpointer, gpointer task_data, GCancellable*) {
    auto* write = static_cast<BodyToFile*>(task_data);
    // write_streamed drives this reader over its buffer; nullopt reports a read failure, and the
    // stored result is empty when the write succeeded.
    write->error = ipc::write_streamed(write->path, [write](char* buffer, std::size_t size) -> std::optional<std::size_t> {
        gsize n = 0;
        GError* error = nullptr;
        if (!g_input_stream_read_all(write->stream.get(), buffer, size, &n, nullptr, &error)) {
            g_clear_error(&error);
            return std::nullopt;
        }
        return n;
    });
}

void on_body_written(GObject*, GAsyncResult* result, gpointer) {
    auto* write = static_cast<BodyToFile*>(g_task_get_task_data(G_TASK(result)));
    util::guarded("ipc body to file", [&] {
        platform::test_log("ipc-body-to-file " + std::string(write->error ? "failed" : "written"));
        // A read or write failure answers with the stored error; otherwise the command's finish
        // step runs on the written file under Router::guarded.
        auto response = write->error ? std::move(*write->error) : ipc::Router::guarded([&] {
            return write->command->finish(write->ipc_request, write->path);
        });
        answer_request(write->request.get(), write->ipc_request, std::move(response));
    });
}

void on_body_read(GObject*, GAsyncResult* result, gpointer) {
    auto* read = static_cast<BodyRead*>(g_task_get_task_data(G_TASK(result)));
    util::guarded("ipc body", [&] {
        platform::test_log("ipc-body-read " + std::to_string(read->ipc_request.body.size()));
        // A broken body stream gets a 400 with CORS headers so the page can read the refusal.
        if (read->failed) {
            finish_request(read->request.get(), 400, "text/plain; charset=utf-8",
                           "Cererea nu a putut fi citită.", cors_headers(read->ipc_request));
            return;
        }
        // done continues into dispatch; the body is moved out because the struct is freed with the
        // task.
        read->done(read->request.get(), std::move(read->ipc_request));
    });
}

}  // namespace

IpcScheme::IpcScheme(const ipc::Router& router, std::function<WebKitWebView*()> main_view)
    : m_router(router), m_main_view(std::move(main_view)) {}

void IpcScheme::handle(WebKitURISchemeRequest* request) {
    ipc::Request ipc_request;
    const char* path = webkit_uri_scheme_request_get_path(request);
    // Path "/opener/open_url" gives the command "opener/open_url"; a path without a leading slash
    // is kept whole and a null path gives an empty command.
    ipc_request.command = (path && *path == '/') ? path + 1 : (path ? path : "");
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    ipc_request.method = method ? method : "GET";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        // A repeated header name keeps only the last value.
        while (soup_message_headers_iter_next(&iter, &name, &value))
            ipc_request.headers[lower(name)] = value ? value : "";
    }
    ipc_request.origin = ipc_request.header("origin").value_or("");
    WebKitWebView* main_view = m_main_view();
    // False whenever no main view exists, so then no request counts as coming from it.
    ipc_request.from_main_view = main_view && webkit_uri_scheme_request_get_web_view(request) == main_view;

    const char* host_part = nullptr;
    util::GCharPtr host;
    // The host is copied before the parsed URI is released, since its string belongs to the GUri.
    if (GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr)) {
        host.reset(g_strdup(g_uri_get_host(uri)));
        g_uri_unref(uri);
        host_part = host.get();
    }
    // Any host other than the app's, or an unparsable URI, gets a 404 before headers or body
    // matter.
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
    if (const auto* command = m_router.file_body_command(ipc_request)) {
        stream_to_file(request, std::move(ipc_request), std::move(body), *command);
        return;
    }
    auto* read = new BodyRead{util::shared_ref(request), std::move(ipc_request), std::move(body),
                              [this](WebKitURISchemeRequest* r, ipc::Request req) { dispatch(r, std::move(req)); }};
    // on_body_read then runs in the creating thread's main context after the worker returns.
    GTask* task = g_task_new(nullptr, nullptr, on_body_read, nullptr);
    g_task_set_task_data(task, read, [](gpointer p) { delete static_cast<BodyRead*>(p); });
    g_task_run_in_thread(task, read_body_in_thread);
    g_object_unref(task);
}

void IpcScheme::stream_to_file(WebKitURISchemeRequest* request, ipc::Request ipc_request,
                               util::GObjectPtr<GInputStream> body, const ipc::FileBodyCommand& command) {
    std::optional<std::filesystem::path> path;
    // target yields either a ready answer or the destination path; if it throws, path stays unset
    // and what Router::guarded returned is sent.
    auto refused = ipc::Router::guarded([&]() -> ipc::Response {
        auto target = command.target(ipc_request);
        if (auto* answer = std::get_if<ipc::Response>(&target)) return std::move(*answer);
        path = std::get<std::filesystem::path>(std::move(target));
        return ipc::Response::null();
    });
    if (!path) {
        answer_request(request, ipc_request, std::move(refused));
        return;
    }
    auto* write = new BodyToFile{util::shared_ref(request), std::move(ipc_request), std::move(body), &command,
                                 std::move(*path), std::nullopt};
    GTask* task = g_task_new(nullptr, nullptr, on_body_written, nullptr);
    g_task_set_task_data(task, write, [](gpointer p) { delete static_cast<BodyToFile*>(p); });
    g_task_run_in_thread(task, write_body_in_thread);
    g_object_unref(task);
}

void IpcScheme::dispatch(WebKitURISchemeRequest* request, ipc::Request ipc_request) {
    // The reply may run after this returns, so it captures a shared request reference and the CORS
    // headers computed before ipc_request is handed on.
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
