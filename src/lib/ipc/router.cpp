/*
 * Dispatches bridge commands through a name-to-handler map, behind the sender and method checks. A
 * Reply wrapper's shared state guarantees one answer per request. File-body commands register an
 * ordinary handler that writes an in-memory body itself. They are also kept in a second map, so
 * the bridge can find them and stream a large body straight to disk.
 */
#include "ipc/router.h"

#include "ipc/file_sink.h"
#include "policy/navigation_policy.h"

#include <stdexcept>

namespace domusvera::ipc {

struct Reply::State {
    std::function<void(Response)> send;
    bool sent = false;
    // Runs when the last copy of a Reply is gone; if nothing was sent, a 500 goes out so the page
    // is not left waiting.
    ~State() {
        if (!sent && send) {
            try {
                send(Response::error(500, "Comanda s-a încheiat fără răspuns."));
            } catch (...) {
                // A destructor must not throw; the sender failing here has nowhere to report.
            }
        }
    }
};

Reply::Reply(std::function<void(Response)> send) : m_state(std::make_shared<State>()) {
    m_state->send = std::move(send);
}

void Reply::operator()(Response response) const {
    // Only the first answer is forwarded; later ones are dropped, such as dispatch's 500 when a
    // handler replied and then threw.
    if (m_state->sent) return;
    m_state->sent = true;
    m_state->send(std::move(response));
}

bool is_trusted_sender(const Request& request) {
    return request.from_main_view && request.origin == policy::kAppOrigin;
}

void Router::add(std::string name, Handler handler) {
    // A duplicate name throws rather than quietly keeping the first handler.
    if (!m_handlers.emplace(std::move(name), std::move(handler)).second)
        throw std::logic_error("command registered twice");
}

void Router::add_sync(std::string name, SyncHandler handler) {
    add(std::move(name), [handler = std::move(handler)](const Request& request, Reply reply) {
        reply(handler(request));
    });
}

void Router::add_file_body(std::string name, FileBodyCommand command) {
    // Shared, so the handler lambda and m_file_body refer to one command, which file_body_command
    // hands out by raw pointer.
    auto shared = std::make_shared<const FileBodyCommand>(std::move(command));
    add(name, [shared](const Request& request, Reply reply) {
        // JSON that names an existing file skips the write entirely; without an arguments
        // function, JSON falls through and is written like any body.
        if (shared->arguments && request.has_json_body()) {
            auto named = shared->arguments(request);
            if (auto* refused = std::get_if<Response>(&named)) {
                reply(std::move(*refused));
                return;
            }
            reply(shared->finish(request, std::get<std::filesystem::path>(named)));
            return;
        }
        auto target = shared->target(request);
        if (auto* refused = std::get_if<Response>(&target)) {
            reply(std::move(*refused));
            return;
        }
        const auto& path = std::get<std::filesystem::path>(target);
        if (auto error = write_file(path, request.body)) {
            reply(std::move(*error));
            return;
        }
        reply(shared->finish(request, path));
    });
    // add received a copy of name, so it is still intact to move here.
    m_file_body.emplace(std::move(name), std::move(shared));
}

const FileBodyCommand* Router::file_body_command(const Request& request) const {
    // These are dispatch's checks plus a non-JSON body; anything else goes through the registered
    // handler on the ordinary path.
    if (!is_trusted_sender(request) || request.method != "POST" || request.has_json_body()) return nullptr;
    const auto it = m_file_body.find(request.command);
    return it == m_file_body.end() ? nullptr : it->second.get();
}

Response Router::guarded(const std::function<Response()>& call) {
    try {
        return call();
    } catch (const std::exception& e) {
        return Response::error(500, std::string("Eroare internă: ") + e.what());
    } catch (...) {
        return Response::error(500, "Eroare internă.");
    }
}

bool Router::has(std::string_view name) const { return m_handlers.find(name) != m_handlers.end(); }

void Router::dispatch(const Request& request, Reply reply) const {
    if (!is_trusted_sender(request)) {
        reply(Response::error(403, std::string(kRefusedText)));
        return;
    }
    if (request.method != "POST") {
        reply(Response::error(405, "Comenzile se trimit numai cu POST."));
        return;
    }
    const auto it = m_handlers.find(request.command);
    if (it == m_handlers.end()) {
        // "not found" lets the interface recognise a host that lacks the command.
        reply(Response::error(404, "Comandă necunoscută: " + request.command + " (command not found)"));
        return;
    }
    try {
        // reply is passed by copy, so an asynchronous handler may keep it after this call returns.
        it->second(request, reply);
    } catch (const std::exception& e) {
        reply(Response::error(500, std::string("Eroare internă: ") + e.what()));
    } catch (...) {
        reply(Response::error(500, "Eroare internă."));
    }
}

}  // namespace domusvera::ipc
