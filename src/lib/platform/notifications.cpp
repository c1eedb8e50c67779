/*
 * Implements the notification and badge commands over the session D-Bus, using the freedesktop
 * notification service. A notify request is parsed and then passes through two asynchronous calls.
 * GetCapabilities decides whether the body is escaped and whether a click action is offered;
 * Notify then raises the notification, and its id is remembered. A heap NotifyCall carries the
 * arguments and the Reply through both callbacks, each taking ownership back with unique_ptr.
 * Clicks arrive as ActionInvoked signals, subscribed once, and bring the active window forward for
 * ids this process raised.
 */
#include "platform/notifications.h"

#include "platform/notifications_args.h"

#include "platform/test_hooks.h"
#include "util/callback_guard.h"
#include "util/gobject_ptr.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <set>

namespace domusvera::platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kDesktopEntry = "ro.domusvera.desktop";

GDBusConnection* session_bus() {
    // The application's own connection is preferred; the static one is opened only without it and
    // stays null when there is no session bus.
    if (GApplication* app = g_application_get_default())
        if (GDBusConnection* bus = g_application_get_dbus_connection(app)) return bus;
    static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);  // lives for the process
    return bus;
}

// "granted" when a notification service runs on the session bus (or can be started), else
// "denied": there is nothing to ask the user on a Linux desktop.
std::string permission_state() {
    GDBusConnection* bus = session_bus();
    if (!bus) return "denied";
    // NameHasOwner tells whether the service runs now, ListActivatableNames whether the bus could
    // start it; a failed or timed-out call (2 s) moves on to the next.
    for (const char* method : {"NameHasOwner", "ListActivatableNames"}) {
        GVariant* answer = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
            std::string(method) == "NameHasOwner" ? g_variant_new("(s)", kService) : nullptr, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (!answer) continue;
        bool found = false;
        if (g_variant_is_of_type(answer, G_VARIANT_TYPE("(b)"))) {
            gboolean owned = FALSE;
            g_variant_get(answer, "(b)", &owned);
            found = owned;
        } else if (g_variant_is_of_type(answer, G_VARIANT_TYPE("(as)"))) {
            GVariantIter* names = nullptr;
            const gchar* name = nullptr;
            g_variant_get(answer, "(as)", &names);
            while (g_variant_iter_loop(names, "&s", &name)) found = found || std::string(name) == kService;
            g_variant_iter_free(names);
        }
        g_variant_unref(answer);
        if (found) return "granted";
    }
    return "denied";
}

// Ids of the notifications this process raised: clicking one brings the window to the front,
// where the interface's focus handler opens the notification's link.
std::set<guint32>& raised_ids() {
    static std::set<guint32> ids;
    return ids;
}

void on_action_invoked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer) {
    util::guarded("notification action", [&] {
        guint32 id = 0;
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        // Ids raised by other programs, and actions other than a click on the notification itself,
        // are ignored.
        if (!raised_ids().count(id) || std::string(action) != "default") return;
        test_log("notification activated " + std::to_string(id));
        if (GApplication* app = g_application_get_default())
            if (GtkWindow* window = gtk_application_get_active_window(GTK_APPLICATION(app))) {
                gtk_window_deiconify(window);
                gtk_window_present(window);
            }
    });
}

void watch_actions(GDBusConnection* bus) {
    static std::once_flag once;
    // One subscription per process; a second would deliver every click twice.
    std::call_once(once, [bus] {
        g_dbus_connection_signal_subscribe(bus, kService, kService, "ActionInvoked", kPath, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, on_action_invoked, nullptr, nullptr);
    });
}

struct NotifyCall {
    NotifyArgs args;
    ipc::Reply reply;
};

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the NotifyCall released by send_notify, so it is freed however this callback
    // exits.
    std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
    util::guarded("notify", [&] {
        GError* raw_error = nullptr;
        GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error);
        util::GErrorPtr error(raw_error);
        if (!answer) {
            // 502, because the desktop's service failed, not the request; the D-Bus error text is
            // included when there is one.
            call->reply(ipc::Response::error(
                502, std::string("Notificarea nu a putut fi afișată: serviciul de notificări al desktopului nu răspunde (") +
                         (error ? error->message : "eroare necunoscută") + ")."));
            return;
        }
        guint32 id = 0;
        g_variant_get(answer, "(u)", &id);
        g_variant_unref(answer);
        // Remembered so on_action_invoked can tell this process's notifications from others.
        raised_ids().insert(id);
        test_log("notify sent " + std::to_string(id));
        call->reply(ipc::Response::json({{"id", id}}));
    });
}

void send_notify(GDBusConnection* bus, std::unique_ptr<NotifyCall> call, bool body_markup, bool actions_shown) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // Actions are sent only when the server lists the capability; each action is a key followed by
    // its label.
    if (actions_shown) {
        // The default action is a click on the notification itself.
        g_variant_builder_add(&actions, "s", "default");
        g_variant_builder_add(&actions, "s", "Deschide");
        watch_actions(bus);
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kDesktopEntry));
    // When the server parses markup, the body goes through escape_markup first; otherwise the text
    // is sent as is.
    const std::string body = body_markup ? escape_markup(call->args.body) : call->args.body;
    // Notify arguments in order: app name, replaces id 0 (a new notification), icon, summary,
    // body, actions, hints, expire timeout -1 (the server's default).
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", "DomusVera", 0u, kDesktopEntry, call->args.title.c_str(),
                                         body.c_str(), &actions, &hints, -1);
    // GIO checks the reply type, so on_notified reads (u) without testing it; ownership of call
    // passes to that callback.
    g_dbus_connection_call(bus, kService, kPath, kService, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, on_notified, call.release());
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
    util::guarded("notify capabilities", [&] {
        // A failed capabilities call leaves markup true, so the body is still escaped, and actions
        // false, so no click action is offered.
        bool markup = true;  // When the server does not say, escaping is the safe side.
        bool actions = false;
        if (GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr)) {
            markup = false;
            GVariantIter* names = nullptr;
            const gchar* name = nullptr;
            g_variant_get(answer, "(as)", &names);
            while (g_variant_iter_loop(names, "&s", &name)) {
                markup = markup || std::string(name) == "body-markup";
                actions = actions || std::string(name) == "actions";
            }
            g_variant_iter_free(names);
            g_variant_unref(answer);
        }
        send_notify(G_DBUS_CONNECTION(source), std::move(call), markup, actions);
    });
}

void notify(const ipc::Request& request, ipc::Reply reply) {
    // Parsed without exceptions, so malformed text yields a discarded value that is still handed
    // to parse_notify_args.
    const auto json = nlohmann::json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    auto parsed = parse_notify_args(json);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        reply(ipc::Response::error(400, *error));
        return;
    }
    GDBusConnection* bus = session_bus();
    if (!bus) {
        reply(ipc::Response::error(502, "Notificarea nu a putut fi afișată: nu există o sesiune de desktop."));
        return;
    }
    // on_capabilities takes ownership back. The reply is copied in, so the shared Reply state
    // lives until a callback answers or the object is freed.
    auto* call = new NotifyCall{std::get<NotifyArgs>(std::move(parsed)), reply};
    g_dbus_connection_call(bus, kService, kPath, kService, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_capabilities, call);
}

ipc::Response set_badge_count(const ipc::Request& request) {
    const auto json = nlohmann::json::parse(request.body, nullptr, /*allow_exceptions=*/false);
    auto parsed = parse_badge_count(json);
    if (auto* error = std::get_if<std::string>(&parsed)) return ipc::Response::error(400, *error);
    const long count = std::get<long>(parsed);
    GDBusConnection* bus = session_bus();
    if (!bus) return ipc::Response::null();  // No desktop session: nothing shows a badge.
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count));
    // A count of 0 or less hides the badge; the count itself is sent unchanged.
    g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count > 0));
    const std::string app_uri = std::string("application://") + kDesktopEntry + ".desktop";
    GError* raw_error = nullptr;
    // A null destination broadcasts the signal; success means only that it was sent, not that any
    // launcher shows it.
    const bool sent = g_dbus_connection_emit_signal(bus, nullptr, "/ro/domusvera/desktop/launcher",
                                                    "com.canonical.Unity.LauncherEntry", "Update",
                                                    g_variant_new("(sa{sv})", app_uri.c_str(), &properties), &raw_error);
    util::GErrorPtr error(raw_error);
    if (!sent) return ipc::Response::error(502, "Numărul de pe pictograma aplicației nu a putut fi actualizat.");
    test_log("badge " + std::to_string(count));
    return ipc::Response::null();
}

}  // namespace

void register_notification_commands(ipc::Router& router) {
    router.add_sync("notification/permission_state", [](const ipc::Request&) {
        return ipc::Response::json(permission_state());
    });
    // Both commands give the same answer: there is no prompt to show, so requesting permission
    // just reports the state.
    router.add_sync("notification/request_permission", [](const ipc::Request&) {
        return ipc::Response::json(permission_state());
    });
    // notify answers later, from a D-Bus callback, so it is registered as an asynchronous handler,
    // not with add_sync.
    router.add("notification/notify", notify);
    router.add_sync("window/set_badge_count", set_badge_count);
}

}  // namespace domusvera::platform
