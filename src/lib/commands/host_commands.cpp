/*
 * Registers the host's commands on the router, each one bound to the shared HostCommandContext.
 * save_file is asynchronous: a heap SaveDialog carries the bytes and the reply into the dialog's
 * response callback, which takes ownership and answers. open_bytes accepts either a streamed byte
 * body or a staged token, and both paths end in the default viewer. The other commands answer
 * synchronously, and the test log command is registered only when test hooks are enabled.
 */
#include "commands/host_commands.h"

#include "commands/file_name.h"
#include "commands/file_writer.h"
#include "commands/set_payment_embed.h"
#include "commands/staging.h"
#include "platform/facility_stubs.h"
#include "platform/opener.h"
#include "platform/test_hooks.h"
#include "policy/navigation_policy.h"
#include "push_commands.h"
#include "util/callback_guard.h"
#include "util/gobject_ptr.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

namespace domusvera::commands {
namespace {

// Keeps the dialog, the body to write and the pending reply alive between showing the dialog and
// its response.
struct SaveDialog {
    util::GObjectPtr<GtkFileChooserNative> dialog;
    std::string bytes;
    ipc::Reply reply;
};

void on_save_response(GtkNativeDialog* native, gint response, gpointer user_data) {
    // Takes ownership of the object allocated in save_file, so it is deleted when this callback
    // returns.
    std::unique_ptr<SaveDialog> save(static_cast<SaveDialog*>(user_data));
    util::guarded("save_file response", [&] {
        if (response != GTK_RESPONSE_ACCEPT) {
            save->reply(ipc::Response::null());  // Cancelled.
            return;
        }
        util::GCharPtr chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native)));
        // gtk_file_chooser_get_filename gives NULL when the chosen location has no local path.
        if (!chosen) {
            save->reply(ipc::Response::error(500, std::string(ipc::kWriteFailedPrefix) +
                                                      "calea aleasă nu este un fișier local."));
            return;
        }
        if (auto error = write_file(chosen.get(), save->bytes)) {
            save->reply(ipc::Response::error(500, *error));
            return;
        }
        // On success the answer is the written path as a JSON string.
        save->reply(ipc::Response::json(std::string(chosen.get())));
    });
    // A reply not sent above is sent by the Reply itself when `save` goes away.
}

void save_file(const HostCommandContext& context, const ipc::Request& request, ipc::Reply reply) {
    // save_file needs a raw byte body, so a JSON body is answered with 400.
    if (request.has_json_body()) {
        reply(ipc::Response::error(400, std::string(ipc::kBytesExpected)));
        return;
    }
    const std::string name = file_name_from_header(request.header("x-filename"));
    // The body and the reply are copied into the heap object, so the response callback needs
    // nothing from this call's frame.
    auto* save = new SaveDialog{
        util::GObjectPtr<GtkFileChooserNative>(gtk_file_chooser_native_new(
            "Salvează fișierul", context.parent_window(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Salvează",
            "_Renunță")),
        request.body, reply};
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(save->dialog.get());
    // GTK asks before replacing an existing file; the suggested name follows the header rules in
    // file_name.h.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(save->dialog.get()), TRUE);
    // `save` is deleted only in on_save_response; this function returns before the user answers.
    g_signal_connect(save->dialog.get(), "response", G_CALLBACK(on_save_response), save);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(save->dialog.get()));
}

// The second half of open_bytes, once the body is in the temporary folder.
ipc::Response open_in_viewer(const std::filesystem::path& path) {
    // g_filename_to_uri gives NULL when the path cannot be expressed as a file: URI.
    util::GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) return ipc::Response::error(500, "Nu am putut deschide fișierul.");
    if (auto error = platform::open_with_default_handler(uri.get())) return ipc::Response::error(500, *error);
    return ipc::Response::null();
}

ipc::Response open_url(const ipc::Request& request) {
    // Parsing does not throw; a body that is not JSON yields a discarded value, which fails
    // is_object.
    const auto args = nlohmann::json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    if (!args.is_object() || !args.contains("url") || !args["url"].is_string())
        return ipc::Response::error(400, "Argument invalid: „url” trebuie să fie un text.");
    const auto url = args["url"].get<std::string>();
    // Only addresses the navigation policy allows are passed to the system opener.
    if (!policy::may_open_externally(url))
        return ipc::Response::error(400, "Adresa nu poate fi deschisă: sunt permise doar http, https, mailto și tel.");
    if (auto error = platform::open_with_default_handler(url)) return ipc::Response::error(500, *error);
    return ipc::Response::null();
}

}  // namespace

void register_host_commands(ipc::Router& router, const HostCommandContext& context) {
    // `context` is captured by reference, which is why it must outlive the router's use.
    router.add("save_file", [&context](const ipc::Request& request, ipc::Reply reply) {
        save_file(context, request, std::move(reply));
    });
    // A byte body goes to the temporary folder as it is read; a document the page's process has
    // already staged is named by its token instead (see staging.h).
    router.add_file_body("open_bytes", {
        [](const ipc::Request& request) { return viewing_target(request, std::filesystem::path(g_get_tmp_dir())); },
        [](const ipc::Request&, const std::filesystem::path& path) { return open_in_viewer(path); },
        [](const ipc::Request& request) { return place_staged(request, std::filesystem::path(g_get_tmp_dir())); },
    });
    // Writes the same HostState that the navigation policy reads.
    router.add_sync("set_payment_embed", [&context](const ipc::Request& request) {
        return set_payment_embed(context.state, request);
    });
    router.add_sync("opener/open_url", open_url);
    router.add_sync("deep-link/get_current", [&context](const ipc::Request&) {
        const auto link = context.current_deep_link();
        // When there is no current deep link, the answer is JSON null.
        return ipc::Response::json(link ? nlohmann::json(*link) : nlohmann::json(nullptr));
    });
    router.add_sync("host-events/listening", [&context](const ipc::Request&) {
        // Lets events held back for the page go out now.
        context.page_listening();
        return ipc::Response::null();
    });
    push::register_push_commands(router);
    platform::register_facility_stubs(router, context.send_event);

    // Without test hooks the router has no __test/log command at all.
    if (platform::test_hooks_enabled()) {
        router.add_sync("__test/log", [](const ipc::Request& request) {
            platform::test_log("probe " + request.body);
            return ipc::Response::null();
        });
    }
}

}  // namespace domusvera::commands
