/*
 * Serves update checks, downloads with installation, and process restarts to the command router.
 * One Updater is shared by the three handlers and holds the installation found at start-up, a
 * session made on first use, the latest offer, and two flags that refuse an overlapping check or
 * download. A check fetches the manifest and, if it names a newer version, stores it as an offer
 * under a fresh id, which a download request must quote. The package is streamed into memory on
 * the main loop while progress events go out, then a worker thread verifies its signature before
 * writing and installing it. Every asynchronous step passes its state as raw callback data, and
 * the callback takes it back into a unique_ptr.
 */
#include "platform/updater/updater_commands.h"

#include "platform/test_hooks.h"
#include "platform/updater/endpoint.h"
#include "platform/updater/folder_install.h"
#include "platform/updater/install_plan.h"
#include "platform/updater/manifest.h"
#include "platform/updater/minisign.h"
#include "platform/updater/running_version.h"
#include "platform/updater/version.h"
#include "util/callback_guard.h"
#include "util/gobject_ptr.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#ifndef DOMUSVERA_UPDATE_ENDPOINT
#error "DOMUSVERA_UPDATE_ENDPOINT must name the update endpoint"
#endif
#ifndef DOMUSVERA_UPDATE_PUBKEY
#error "DOMUSVERA_UPDATE_PUBKEY must hold the update signing key"
#endif

namespace domusvera::updater {
namespace {

namespace fs = std::filesystem;

// Limit on the whole check request, enforced by a timer that cancels it.
constexpr guint kCheckTimeoutSeconds = 20;
// Set as the session's "timeout" property, so it applies to every request sent through session(),
// the check included.
constexpr guint kTransferIdleSeconds = 30;
// Maximum bytes asked for by each asynchronous read of the package stream.
constexpr gsize kChunk = 64 * 1024;
// Bytes collected between Progress events; with 64 KiB chunks, a 1 MiB package gives 4 Progress
// events.
constexpr std::size_t kProgressStep = 256 * 1024;
// Cap applied both to an announced Content-Length and to the bytes actually received.
constexpr std::size_t kMaxPackage = 512u * 1024 * 1024;

// What the running program is and where it came from, read once at start-up (after an
// update the folder's program is the new build, while /proc/self/exe still names the old one).
struct Installation {
    // Target of /proc/self/exe; left empty if the link cannot be read.
    fs::path executable;
    // Decides which manifest entries apply, which package URLs are accepted and how the package is
    // installed.
    InstallKind kind = InstallKind::Unsupported;
    // Computed from the executable path; the folder marker file is looked for inside it.
    fs::path root;
    std::string arch;
};

// Errors are taken through error_code, so a failed lookup leaves empty or false values instead of
// throwing.
Installation find_installation() {
    Installation found;
    std::error_code ec;
    found.executable = fs::read_symlink("/proc/self/exe", ec);
    found.root = folder_root(found.executable);
    found.kind = install_kind(found.executable, fs::is_regular_file(found.root / kFolderMarker, ec));
    utsname name{};
    // If uname fails, "x86_64" is mapped through endpoint_arch as the fallback machine name.
    found.arch = endpoint_arch(uname(&name) == 0 ? name.machine : "x86_64");
    return found;
}

std::string endpoint_pattern() {
    // Tests and `make run` point the updater at the local service.
    const char* override = std::getenv("DOMUSVERA_UPDATE_ENDPOINT");
    // An empty variable counts as unset, so the compiled endpoint is used.
    return (override && *override) ? override : DOMUSVERA_UPDATE_ENDPOINT;
}

ipc::Response failure(int status, std::string text) { return ipc::Response::error(status, std::move(text)); }

// The id ties a check's answer to a later download request, so a request can only install the
// manifest that the same check returned.
struct Offer {
    int id = 0;
    Manifest manifest;
};

class Updater : public std::enable_shared_from_this<Updater> {
public:
    explicit Updater(SendEvent send_event) : m_send_event(std::move(send_event)), m_install(find_installation()) {}

    void check(ipc::Reply reply);
    void download_and_install(const ipc::Request& request, ipc::Reply reply);
    const Installation& installation() const { return m_install; }

private:
    struct CheckCall;
    struct Download;
    static void on_check_done(GObject* source, GAsyncResult* result, gpointer data);
    static gboolean on_check_timeout(gpointer data);
    static void on_download_sent(GObject* source, GAsyncResult* result, gpointer data);
    static void on_chunk(GObject* source, GAsyncResult* result, gpointer data);
    static void install_in_thread(GTask* task, gpointer, gpointer task_data, GCancellable*);
    static void on_installed(GObject*, GAsyncResult* result, gpointer);
    static void finish_download(std::unique_ptr<Download> download, std::optional<std::string> error);
    void progress(int id, const char* event, nlohmann::json data);
    SoupSession* session();

    // Called for every progress event, from the main loop only.
    SendEvent m_send_event;
    Installation m_install;
    // Made by session() on first use and then reused by checks and downloads.
    util::GObjectPtr<SoupSession> m_session;
    // Holds only the newest offer; each check that finds a newer version replaces it.
    std::optional<Offer> m_offer;
    // Increases with every offer, so an id from an earlier check never matches a later offer.
    int m_next_id = 1;
    // Set while a check is in flight and cleared first thing in on_check_done, so a second check
    // gets 409.
    bool m_checking = false;
    // Set from the start of a download until finish_download, covering both the transfer and the
    // worker.
    bool m_downloading = false;
};

// Owned by on_check_done. `self` keeps the Updater alive until the reply. `timeout` is 0 once the
// timer has fired or was never added.
struct Updater::CheckCall {
    std::shared_ptr<Updater> self;
    ipc::Reply reply;
    util::GObjectPtr<SoupMessage> message;
    util::GObjectPtr<GCancellable> cancellable;
    guint timeout = 0;
};

// Owned by whichever callback runs next. `bytes` holds the whole package in memory. `unreported`
// counts bytes not yet announced in a Progress event. `outcome` is written by the worker thread
// and read after it finishes.
struct Updater::Download {
    std::shared_ptr<Updater> self;
    ipc::Reply reply;
    Offer offer;
    util::GObjectPtr<SoupMessage> message;
    util::GObjectPtr<GInputStream> stream;
    std::string bytes;
    std::size_t unreported = 0;
    std::optional<std::string> outcome;  // the worker's error, if any
};

SoupSession* Updater::session() {
    if (!m_session) {
        // User agent such as "DomusVeraDesktop/1.0.8".
        const std::string agent = "DomusVeraDesktop/" + std::string(running_version());
        m_session.reset(soup_session_new_with_options("timeout", kTransferIdleSeconds, "user-agent", agent.c_str(),
                                                      nullptr));
    }
    return m_session.get();
}

// Sends {"id", "event", "data"} as JSON. "data" is left out when null, so Finished for offer 3
// sends {"event":"Finished","id":3}.
void Updater::progress(int id, const char* event, nlohmann::json data) {
    nlohmann::json payload{{"id", id}, {"event", event}};
    if (!data.is_null()) payload["data"] = std::move(data);
    m_send_event(kProgressEvent, payload.dump());
}

void Updater::check(ipc::Reply reply) {
    if (m_checking) {
        reply(failure(409, "network: o verificare a actualizărilor este deja în curs."));
        return;
    }
    // The pattern is filled with the platform, the arch and the running version.
    const std::string url = expand_endpoint(
        endpoint_pattern(), {"linux", m_install.arch, std::string(running_version())});
    util::GObjectPtr<SoupMessage> message(soup_message_new("GET", url.c_str()));
    // soup_message_new returns null for a URL it cannot parse. This return comes before m_checking
    // is set, so the flag stays clear.
    if (!message) {
        reply(failure(500, "manifest: adresa serverului de actualizări nu este validă."));
        return;
    }
    soup_message_headers_replace(soup_message_get_request_headers(message.get()), "Accept", "application/json");
    platform::test_log("updater check " + url);
    m_checking = true;
    // The call is heap-allocated because both the timer and the request refer to it; ownership
    // passes to on_check_done.
    auto* call = new CheckCall{shared_from_this(), reply, std::move(message),
                               util::GObjectPtr<GCancellable>(g_cancellable_new()), 0};
    // on_check_done removes this timer while it is still pending, so it never fires on a freed
    // call.
    call->timeout = g_timeout_add_seconds(kCheckTimeoutSeconds, on_check_timeout, call);
    soup_session_send_and_read_async(session(), call->message.get(), G_PRIORITY_DEFAULT, call->cancellable.get(),
                                     on_check_done, call);
}

// Cancelling makes the request fail, which still ends in on_check_done. There the zeroed timeout
// marks the failure as a timeout and stops it from removing a source that is already gone.
gboolean Updater::on_check_timeout(gpointer data) {
    auto* call = static_cast<CheckCall*>(data);
    call->timeout = 0;
    g_cancellable_cancel(call->cancellable.get());
    return G_SOURCE_REMOVE;
}

void Updater::on_check_done(GObject* source, GAsyncResult* result, gpointer data) {
    // Retaken at once, so every path below frees the call, including an exception caught by
    // guarded.
    std::unique_ptr<CheckCall> call(static_cast<CheckCall*>(data));
    util::guarded("updater check", [&] {
        Updater& self = *call->self;
        // Cleared before any reply, so every return path allows a new check.
        self.m_checking = false;
        const bool timed_out = call->timeout == 0;
        if (call->timeout) g_source_remove(call->timeout);
        GError* raw_error = nullptr;
        util::GBytesPtr body(soup_session_send_and_read_finish(SOUP_SESSION(source), result, &raw_error));
        util::GErrorPtr error(raw_error);
        // A missing body means a transport failure or the cancellation from the timeout; both
        // answer 502.
        if (!body) {
            call->reply(failure(502, timed_out
                ? "network: serverul de actualizări nu a răspuns în 20 de secunde (timeout)."
                : std::string("network: nu am putut contacta serverul de actualizări (") +
                      (error ? error->message : "eroare necunoscută") + ")."));
            return;
        }
        const guint status = soup_message_get_status(call->message.get());
        platform::test_log("updater check status " + std::to_string(status));
        // HTTP 204 means the server offers no update, and the reply is null, the same as "not
        // newer".
        if (status == SOUP_STATUS_NO_CONTENT) {
            call->reply(ipc::Response::null());
            return;
        }
        if (status != SOUP_STATUS_OK) {
            call->reply(failure(502, "network: serverul de actualizări a răspuns cu HTTP " + std::to_string(status) + "."));
            return;
        }
        gsize size = 0;
        const auto* data_ptr = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
        // A null data pointer, as for an empty body, is read as an empty string. Only entries that
        // match linux, this arch and this install kind are considered.
        auto parsed = parse_manifest(std::string_view(data_ptr ? data_ptr : "", size),
                                     platform_keys("linux", self.m_install.arch, self.m_install.kind));
        if (auto* bad = std::get_if<ManifestError>(&parsed)) {
            call->reply(failure(502, bad->message));
            return;
        }
        auto& manifest = std::get<Manifest>(parsed);
        // An offer that is the same or older, or whose version does not parse, is dropped and any
        // earlier offer is kept.
        if (!is_newer(manifest.version, running_version())) {
            call->reply(ipc::Response::null());
            return;
        }
        // The id is taken before the offer is stored, so the reply and m_offer carry the same
        // number.
        Offer offer{self.m_next_id++, std::move(manifest)};
        nlohmann::json answer{{"id", offer.id},
                              {"available", true},
                              {"currentVersion", std::string(running_version())},
                              {"version", offer.manifest.version},
                              {"date", offer.manifest.pub_date.empty() ? nlohmann::json(nullptr)
                                                                       : nlohmann::json(offer.manifest.pub_date)},
                              {"body", offer.manifest.notes},
                              {"rawJson", offer.manifest.raw}};
        self.m_offer = std::move(offer);
        call->reply(ipc::Response::json(answer));
    });
}

void Updater::download_and_install(const ipc::Request& request, ipc::Reply reply) {
    // Parsing without exceptions gives a discarded value for bad JSON, which then fails is_object
    // and answers 400.
    const auto args = nlohmann::json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    if (!args.is_object() || !args.contains("id") || !args["id"].is_number_integer()) {
        reply(failure(400, "Argument invalid: „id” trebuie să fie numărul actualizării primite la verificare."));
        return;
    }
    // 409 if no check produced an offer, or if a newer check has replaced the one this id named.
    if (!m_offer || m_offer->id != args["id"].get<int>()) {
        reply(failure(409, "install: actualizarea cerută nu mai este disponibilă; caută din nou actualizări."));
        return;
    }
    if (m_downloading) {
        reply(failure(409, "install: o actualizare se descarcă deja."));
        return;
    }
    // The package URL must be acceptable for this install kind; the returned text is the reason it
    // is refused.
    if (auto wrong = check_package_url(m_install.kind, m_offer->manifest.url)) {
        reply(failure(409, *wrong));
        return;
    }
    util::GObjectPtr<SoupMessage> message(soup_message_new("GET", m_offer->manifest.url.c_str()));
    if (!message) {
        reply(failure(502, "network: adresa de descărcare a actualizării nu este validă."));
        return;
    }
    // Set only after every check has passed, so a refused request leaves downloading possible.
    m_downloading = true;
    platform::test_log("updater download " + m_offer->manifest.url);
    // Copies the offer, so a check that replaces m_offer during the transfer does not change what
    // is installed.
    auto* download = new Download{shared_from_this(), reply, *m_offer, std::move(message), {}, {}, 0, {}};
    soup_session_send_async(session(), download->message.get(), G_PRIORITY_DEFAULT, nullptr, on_download_sent,
                            download);
}

// The single end of every download: it clears m_downloading and answers 500 with the error, or
// null on success. Taking the Download by unique_ptr frees it on return.
void Updater::finish_download(std::unique_ptr<Download> download, std::optional<std::string> error) {
    download->self->m_downloading = false;
    if (error) {
        platform::test_log("updater failed " + *error);
        download->reply(failure(500, *error));
        return;
    }
    platform::test_log("updater installed " + download->offer.manifest.version);
    download->reply(ipc::Response::null());
}

void Updater::on_download_sent(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Download> download(static_cast<Download*>(data));
    util::guarded("updater download", [&] {
        GError* raw_error = nullptr;
        download->stream.reset(soup_session_send_finish(SOUP_SESSION(source), result, &raw_error));
        util::GErrorPtr error(raw_error);
        // A null stream means the request failed before a response arrived.
        if (!download->stream) {
            finish_download(std::move(download), std::string("network: nu am putut descărca actualizarea (") +
                                                      (error ? error->message : "eroare necunoscută") + ").");
            return;
        }
        const guint status = soup_message_get_status(download->message.get());
        if (status != SOUP_STATUS_OK) {
            finish_download(std::move(download),
                            "network: descărcarea actualizării a primit HTTP " + std::to_string(status) + ".");
            return;
        }
        SoupMessageHeaders* headers = soup_message_get_response_headers(download->message.get());
        nlohmann::json length = nullptr;
        // A size is announced only with Content-Length encoding. With chunked encoding, Started
        // reports contentLength as null and the cap is enforced chunk by chunk.
        if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
            const goffset announced = soup_message_headers_get_content_length(headers);
            if (announced > static_cast<goffset>(kMaxPackage)) {
                finish_download(std::move(download), "install: pachetul anunțat este prea mare.");
                return;
            }
            length = announced;
            // Reserving the announced size avoids regrowing the buffer. The size has already been
            // checked against kMaxPackage.
            download->bytes.reserve(static_cast<std::size_t>(announced));
        }
        download->self->progress(download->offer.id, "Started", {{"contentLength", length}});
        // Ownership passes to the next on_chunk through the callback data.
        Download* next = download.release();
        g_input_stream_read_bytes_async(next->stream.get(), kChunk, G_PRIORITY_DEFAULT, nullptr, on_chunk, next);
    });
}

// Each call retakes the Download and hands it on to exactly one place: the next read,
// finish_download, or the install task.
void Updater::on_chunk(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Download> download(static_cast<Download*>(data));
    util::guarded("updater chunk", [&] {
        GError* raw_error = nullptr;
        util::GBytesPtr chunk(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &raw_error));
        util::GErrorPtr error(raw_error);
        if (!chunk) {
            finish_download(std::move(download), std::string("network: descărcarea s-a întrerupt (") +
                                                      (error ? error->message : "eroare necunoscută") + ").");
            return;
        }
        gsize size = 0;
        const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk.get(), &size));
        Updater& self = *download->self;
        // A zero-size chunk marks the end of the stream; any other size means more data may
        // follow.
        if (size > 0) {
            // Checked before appending, so the buffer never grows past kMaxPackage.
            if (download->bytes.size() + size > kMaxPackage) {
                finish_download(std::move(download), "install: pachetul descărcat este prea mare.");
                return;
            }
            download->bytes.append(bytes, size);
            download->unreported += size;
            if (download->unreported >= kProgressStep) {
                self.progress(download->offer.id, "Progress", {{"chunkLength", download->unreported}});
                download->unreported = 0;
            }
            Download* next = download.release();
            g_input_stream_read_bytes_async(next->stream.get(), kChunk, G_PRIORITY_DEFAULT, nullptr, on_chunk, next);
            return;
        }
        // Reports the remainder under kProgressStep, so the chunkLength values of all Progress
        // events add up to the package size.
        if (download->unreported) self.progress(download->offer.id, "Progress", {{"chunkLength", download->unreported}});
        download->unreported = 0;
        self.progress(download->offer.id, "Finished", nullptr);
        platform::test_log("updater downloaded " + std::to_string(download->bytes.size()));
        GTask* task = g_task_new(nullptr, nullptr, on_installed, nullptr);
        // No destroy function is given, so the task never frees the Download; on_installed takes
        // it back.
        g_task_set_task_data(task, download.release(), nullptr);  // taken back in on_installed
        g_task_run_in_thread(task, install_in_thread);
        // Drops this function's reference; the running task keeps its own until on_installed has
        // run.
        g_object_unref(task);
    });
}

// Worker thread: verify, then (only then) write the package and install it.
void Updater::install_in_thread(GTask*, gpointer, gpointer task_data, GCancellable*) {
    // This runs off the main loop, so it only writes to this Download and reads the installation,
    // which is set once at construction.
    auto* download = static_cast<Download*>(task_data);
    try {
        // Checked against the compiled-in key before any file is created; a bad signature stops
        // here with nothing written.
        if (auto bad = verify_text(DOMUSVERA_UPDATE_PUBKEY, download->offer.manifest.signature, download->bytes)) {
            download->outcome = bad->message;
            return;
        }
        const Installation& install = download->self->installation();
        GError* raw_error = nullptr;
        // Creates a new uniquely named directory under the system temporary directory; the X's are
        // replaced.
        util::GCharPtr dir(g_dir_make_tmp("domusvera-update-XXXXXX", &raw_error));
        util::GErrorPtr error(raw_error);
        if (!dir) {
            download->outcome = "install: nu am putut pregăti un dosar temporar.";
            return;
        }
        const fs::path folder(dir.get());
        // The file name's extension follows the install kind: .deb for Debian, .tar.gz otherwise.
        const fs::path package =
            folder / (install.kind == InstallKind::Debian ? "domusvera.deb" : "domusvera.tar.gz");
        {
            std::ofstream out(package, std::ios::binary);
            out.write(download->bytes.data(), static_cast<std::streamsize>(download->bytes.size()));
            // A failed flush records the error, and the checks below then skip the install step.
            if (!out.flush()) download->outcome = "install: nu am putut scrie pachetul descărcat.";
        }
        if (!download->outcome) {
            if (install.kind == InstallKind::Folder) {
                // install_folder returns an error text, or nothing on success, and that becomes
                // the outcome directly.
                download->outcome = install_folder(install.root, package, download->offer.manifest.version);
            } else if (install.kind == InstallKind::Debian) {
                // run_program returns failure text, which is wrapped into the install error.
                if (auto failed = run_program(debian_install_command(package)))
                    download->outcome = "install: instalarea pachetului Debian a eșuat (" + *failed + ")";
            } else {
                download->outcome = check_package_url(install.kind, download->offer.manifest.url);
            }
        }
        // The temporary directory is removed whether the install worked or failed; a failed
        // removal does not change the outcome.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    } catch (const std::exception& e) {
        download->outcome = std::string("install: ") + e.what();
    }
}

void Updater::on_installed(GObject*, GAsyncResult* result, gpointer) {
    // Takes back the Download that on_chunk stored as task data.
    std::unique_ptr<Download> download(static_cast<Download*>(g_task_get_task_data(G_TASK(result))));
    util::guarded("updater installed", [&] {
        // The outcome is copied before the Download is moved into finish_download.
        auto outcome = download->outcome;
        finish_download(std::move(download), std::move(outcome));
    });
}

// Replaces the process with the program at `path` once the reply has gone out. The bus name is
// given up first, so the new process becomes the single instance instead of handing over to us.
gboolean restart_now(gpointer data) {
    // Takes ownership of the path allocated by the process/restart handler.
    std::unique_ptr<std::string> path(static_cast<std::string*>(data));
    util::guarded("restart", [&] {
        platform::test_log("restart " + *path);
        if (GApplication* app = g_application_get_default()) {
            if (GDBusConnection* bus = g_application_get_dbus_connection(app)) {
                // Asks the bus to drop the application id's name, waiting up to 2000 ms. The
                // answer's content is ignored.
                GVariant* answer = g_dbus_connection_call_sync(
                    bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                    g_variant_new("(s)", g_application_get_application_id(app)), G_VARIANT_TYPE("(u)"),
                    G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
                if (answer) g_variant_unref(answer);
                // Flushing makes sure the release has been sent before execv replaces the process.
                g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            }
        }
        // The new program gets only its own path as argv[0], with no other arguments.
        char* argv[] = {path->data(), nullptr};
        execv(path->c_str(), argv);
        // execv returns only when it fails. The failure is logged and the current process keeps
        // running.
        platform::test_log("restart failed " + *path);
    });
    return G_SOURCE_REMOVE;
}

}  // namespace

void register_updater_commands(ipc::Router& router, SendEvent send_event) {
    // One Updater is captured by all three handlers, so offers, flags and the session are shared
    // across commands.
    auto updater = std::make_shared<Updater>(std::move(send_event));
    router.add("updater/check", [updater](const ipc::Request&, ipc::Reply reply) { updater->check(std::move(reply)); });
    router.add("updater/download_and_install", [updater](const ipc::Request& request, ipc::Reply reply) {
        updater->download_and_install(request, std::move(reply));
    });
    router.add_sync("process/restart", [updater](const ipc::Request&) {
        // Uses the executable path read at start-up, which after a folder update names the new
        // build.
        const fs::path program = updater->installation().executable;
        std::error_code ec;
        // Refuses if the path is empty, no longer a regular file, or not executable by this
        // process.
        if (program.empty() || !fs::is_regular_file(program, ec) || access(program.c_str(), X_OK) != 0)
            return failure(500, "Aplicația nu poate reporni singură: programul nu mai este la locul lui.");
        // The 200 ms delay lets the null reply go out before the process is replaced; restart_now
        // frees the string.
        g_timeout_add(200, restart_now, new std::string(program.string()));
        return ipc::Response::null();
    });
}

}  // namespace domusvera::updater
