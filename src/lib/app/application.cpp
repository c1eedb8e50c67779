/*
 * Runs the program as a GtkApplication that handles its own command line. The first start builds
 * the web context and main window, and each later start hands its arguments to the running window.
 * Deep links and sign-in tokens from either kind of start go through receive_links.
 */
#include "app/application.h"

#include "platform/deep_link.h"
#include "platform/test_hooks.h"
#include "policy/token_forwarding.h"
#include "util/callback_guard.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace domusvera::app {

// The callbacks check m_window because the router can call them before setup has built the window
// or after run has reset it.
Application::Application()
    : m_app(gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_COMMAND_LINE)),
      m_command_context{m_state,
                        [this] { return m_window ? m_window->window() : nullptr; },
                        [this] { return m_current_link; },
                        [this](std::string_view event, std::string payload) {
                            if (m_window) m_window->send_event(event, std::move(payload));
                        },
                        [this] {
                            if (m_window) m_window->page_listening();
                        }} {
    commands::register_host_commands(m_router, m_command_context);
    g_signal_connect(m_app.get(), "command-line", G_CALLBACK(on_command_line), this);
}

int Application::run(int argc, char** argv) {
    // GTK must initialise before registration. Registration is what decides whether this process
    // is the primary instance.
    if (!gtk_init_check(&argc, &argv))
        throw std::runtime_error("nu se poate deschide ecranul grafic (verificați DISPLAY)");
    GError* raw_error = nullptr;
    if (!g_application_register(G_APPLICATION(m_app.get()), nullptr, &raw_error)) {
        util::GErrorPtr error(raw_error);
        throw std::runtime_error(error ? error->message : "înregistrarea aplicației a eșuat");
    }
    const int status = g_application_run(G_APPLICATION(m_app.get()), argc, argv);
    // The window is destroyed here, while the GtkApplication and web context it uses still exist.
    m_window.reset();
    return status;
}

gint Application::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
    auto* self = static_cast<Application*>(data);
    // Runs for every start: when no window exists yet this is the first start, otherwise it is a
    // hand-over.
    util::guarded("command-line", [&] {
        gint argc = 0;
        gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
        std::vector<std::string> arguments;
        for (gint i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);  // without the program path
        g_strfreev(argv);
        if (!self->m_window) self->setup(arguments);
        else self->hand_over(arguments);
    });
    // The exit status reported for the start that triggered the signal.
    return 0;
}

void Application::setup(const std::vector<std::string>& arguments) {
    // The scheme is registered before any window exists.
    platform::register_deep_link_scheme();
    m_web_context = std::make_unique<web::WebContext>(
        m_router, [this] { return m_window ? m_window->view() : nullptr; });
    m_window = std::make_unique<MainWindow>(m_app.get(), m_web_context->get(), m_state);
    // A link that started the program reaches the interface once its page listens.
    receive_links(arguments);
}

void Application::hand_over(const std::vector<std::string>& arguments) {
    platform::test_log("hand-over " + std::to_string(arguments.size()));
    receive_links(arguments);
    // Brings the existing window forward after passing on the new links.
    if (m_window) m_window->present();
}

// The one path by which the links of a start reach the window: each sign-in token once, held
// by the window until its page listens (a hand-over may come while the page is still loading).
void Application::receive_links(const std::vector<std::string>& arguments) {
    // A start without a link keeps the previous one instead of clearing it.
    if (auto link = policy::deep_link_from_arguments(arguments)) m_current_link = link;
    if (!m_window || !m_window->window()) return;  // No window: the tokens are dropped.
    for (const auto& token : policy::tokens_from_arguments(arguments)) {
        // The key contains the token, so the same token sent twice is delivered once. The payload
        // is the token as a JSON string, with invalid UTF-8 replaced instead of throwing.
        m_window->send_event_once(
            "domusvera://auth " + token, "domusvera://auth",
            nlohmann::json(token).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
    }
}

}  // namespace domusvera::app
