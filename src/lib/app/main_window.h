// The one application window: "DomusVera", 1440×900 (at least 1024×680), its web view on the
// start document, and delivery of host events to the interface.
#pragma once

#include "commands/host_state.h"
#include "ipc/host_event_queue.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <vector>

namespace domusvera::app {

inline constexpr std::string_view kStartDocument = "dvapp://localhost/index.html";

std::string user_agent();

class MainWindow {
public:
    MainWindow(GtkApplication* application, WebKitWebContext* context, const commands::HostState& state);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    GtkWindow* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }
    // Brings the window to the front and un-minimises it.
    void present();
    // Sends `event` with a JSON payload to the main frame; held back until the page's interface
    // listens for host events, so it is never sent to a page that cannot hear it.
    void send_event(std::string_view event, std::string payload_json);
    // As send_event, once in the life of the window for each `key` (a forwarded sign-in link).
    void send_event_once(const std::string& key, std::string_view event, std::string payload_json);
    // The page's interface listens for host events: what was held back goes out now.
    void page_listening();

private:
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                          gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    static gboolean on_delayed_load(gpointer self);
    void load_start_document();
    void deliver(std::vector<ipc::HostEvent> events);

    GtkWindow* m_window = nullptr;   // owned by the application while open
    WebKitWebView* m_view = nullptr; // owned by the window
    guint m_delayed_load = 0;        // the test hooks' delayed first load, while pending
    ipc::HostEventQueue m_events;
};

}  // namespace domusvera::app
