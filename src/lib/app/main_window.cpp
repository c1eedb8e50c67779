/*
 * Builds the main window around a WebKit view and loads the start document, immediately or after a
 * test delay. Events from the host go through m_events, which decides which of them go out at each
 * call. deliver turns what it returns into scripts run in the page. Page-load and web-process
 * signals also feed m_events. destroy clears the widget pointers so that later calls do nothing.
 */
#include "app/main_window.h"

#include "platform/test_hooks.h"
#include "platform/updater/running_version.h"
#include "util/callback_guard.h"
#include "web/navigation_handler.h"
#include "web/user_scripts.h"

namespace domusvera::app {

// The browser-style string ends with the running program version, for example "DomusVeraDesktop/"
// plus that version.
std::string user_agent() {
    return "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
           "Chrome/124.0.0.0 Safari/537.36 DomusVeraDesktop/" +
           std::string(updater::running_version());
}

MainWindow::MainWindow(GtkApplication* application, WebKitWebContext* context,
                       const commands::HostState& state) {
    m_window = GTK_WINDOW(gtk_application_window_new(application));
    gtk_window_set_title(m_window, "DomusVera");
    // The default size is 1440 by 900, and the hints stop the user shrinking the window below 1024
    // by 680.
    gtk_window_set_default_size(m_window, 1440, 900);
    GdkGeometry hints{};
    hints.min_width = 1024;
    hints.min_height = 680;
    gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    web::install_user_scripts(content);
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                          "user-content-manager", content, nullptr));
    // Dropping this reference leaves the view as the owner of the content manager.
    g_object_unref(content);  // The view holds its own reference.
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_user_agent(settings, user_agent().c_str());
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Navigation rules get the shared host state, which the window only reads.
    web::attach_navigation_handler(m_view, state);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);

    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    // A positive test delay defers the first load. The timer id is kept so the destructor can
    // cancel a load that has not run yet.
    if (const unsigned delay = platform::test_first_load_delay_ms(); delay > 0) {
        m_delayed_load = g_timeout_add(delay, on_delayed_load, this);
    } else {
        load_start_document();
    }
    gtk_widget_show_all(GTK_WIDGET(m_window));
    platform::test_log("window-created");
}

void MainWindow::load_start_document() {
    platform::test_log("load-start-document");
    webkit_web_view_load_uri(m_view, std::string(kStartDocument).c_str());
}

gboolean MainWindow::on_delayed_load(gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    // Cleared first because the source removes itself on return, so the destructor must not remove
    // it again.
    self->m_delayed_load = 0;
    util::guarded("delayed load", [&] {
        if (self->m_view) self->load_start_document();
    });
    return G_SOURCE_REMOVE;
}

MainWindow::~MainWindow() {
    // Removing a pending timer prevents it from firing on a destroyed window.
    if (m_delayed_load != 0) g_source_remove(m_delayed_load);
    if (m_window) {
        // Handlers are disconnected only while the widgets still exist. After destroy both
        // pointers are null and this is skipped.
        g_signal_handlers_disconnect_by_data(m_window, this);
        if (m_view) g_signal_handlers_disconnect_by_data(m_view, this);
    }
}

void MainWindow::present() {
    if (!m_window) return;
    // Deiconify restores a minimised window before present raises it.
    gtk_window_deiconify(m_window);
    gtk_window_present(m_window);
}

void MainWindow::send_event(std::string_view event, std::string payload_json) {
    platform::test_log("event " + std::string(event) + " " + payload_json);
    // Every event is logged, but only what m_events returns is run in the page now.
    deliver(m_events.send({std::string(event), std::move(payload_json)}));
}

void MainWindow::send_event_once(const std::string& key, std::string_view event, std::string payload_json) {
    platform::test_log("event " + std::string(event) + " " + payload_json);
    deliver(m_events.send_once(key, {std::string(event), std::move(payload_json)}));
}

void MainWindow::page_listening() {
    platform::test_log("page-listening");
    deliver(m_events.page_listening());
}

void MainWindow::deliver(std::vector<ipc::HostEvent> events) {
    for (const auto& event : events) {
        // Checked for each event because the view can be destroyed between deliveries, and the
        // remaining events are then dropped.
        if (!m_view) return;
        platform::test_log("event-delivered " + event.name + " " + event.payload_json);
        const std::string script = web::host_event_script(event.name, event.payload_json);
        // No callback is given, so results and script errors are not observed.
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()),
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
    }
}

void MainWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    util::guarded("load-changed", [&] {
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->deliver(self->m_events.load_started());
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->deliver(self->m_events.load_committed());
            break;
        case WEBKIT_LOAD_FINISHED: {
            // The URI can be null, so an empty string is logged in its place.
            const char* uri = webkit_web_view_get_uri(view);
            platform::test_log(std::string("load-finished ") + (uri ? uri : ""));
            self->deliver(self->m_events.load_finished());
            break;
        }
        default:
            break;
        }
    });
}

void MainWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    util::guarded("web-process-terminated", [&] {
        platform::test_log("web-process-terminated");
        // A crashed web process lets m_events know the page no longer listens.
        self->deliver(self->m_events.page_gone());
    });
}

void MainWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    // The widgets are being destroyed. Nulling the pointers makes present, deliver, the delayed
    // load and the destructor skip them.
    self->m_window = nullptr;
    self->m_view = nullptr;
}

}  // namespace domusvera::app
