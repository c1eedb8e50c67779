// The GtkApplication: single instance over the session bus, the hand-over of a second start's
// arguments, deep links and token forwarding into the window.
#pragma once

#include "app/main_window.h"
#include "commands/host_commands.h"
#include "commands/host_state.h"
#include "ipc/router.h"
#include "util/gobject_ptr.h"
#include "web/web_context.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace domusvera::app {

inline constexpr const char* kApplicationId = "ro.domusvera.desktop";

class Application {
public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    // Runs the program; throws std::runtime_error when it cannot start.
    int run(int argc, char** argv);

private:
    static gint on_command_line(GApplication* app, GApplicationCommandLine* command_line, gpointer self);
    void setup(const std::vector<std::string>& arguments);
    void hand_over(const std::vector<std::string>& arguments);
    void receive_links(const std::vector<std::string>& arguments);

    util::GObjectPtr<GtkApplication> m_app;
    commands::HostState m_state;
    ipc::Router m_router;
    std::optional<std::string> m_current_link;
    commands::HostCommandContext m_command_context;
    std::unique_ptr<web::WebContext> m_web_context;
    std::unique_ptr<MainWindow> m_window;
};

}  // namespace domusvera::app
