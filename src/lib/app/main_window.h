// The one application window: "DomusVera", 1440×900 (at least 1024×680), its web view on the
// start document, and delivery of host events to the interface.
#pragma once

#include "commands/host_state.h"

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
    // Sends `event` with a JSON payload to the main frame; held back while a page is loading,
    // so the interface's listeners are in place when it arrives.
    void send_event(std::string_view event, std::string payload_json);

private:
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    void run_script(const std::string& script);

    GtkWindow* m_window = nullptr;   // owned by the application while open
    WebKitWebView* m_view = nullptr; // owned by the window
    bool m_page_ready = false;
    std::vector<std::string> m_pending_scripts;
};

}  // namespace domusvera::app
