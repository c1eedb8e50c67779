// Routes bridge requests to commands by exact name, after the origin check. Every request gets
// exactly one response, whatever the command does.
#pragma once

#include "ipc/protocol.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace domusvera::ipc {

// Called once with the command's answer. A handler that drops its Reply without calling it
// makes the bridge answer with an error, so no request is left hanging.
class Reply {
public:
    explicit Reply(std::function<void(Response)> send);
    void operator()(Response response) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

using Handler = std::function<void(const Request&, Reply)>;
using SyncHandler = std::function<Response(const Request&)>;

// Commands answer only pages of the main window served from the app origin.
bool is_trusted_sender(const Request& request);

inline constexpr std::string_view kRefusedText =
    "Comanda a fost refuzată: pagina care o cere nu aparține aplicației.";
inline constexpr std::string_view kNotAvailableText =
    "Funcția nu este încă disponibilă în această versiune a aplicației.";

class Router {
public:
    void add(std::string name, Handler handler);
    void add_sync(std::string name, SyncHandler handler);
    bool has(std::string_view name) const;

    // Origin check, method check, exact name lookup; exceptions become a 500 with their text.
    void dispatch(const Request& request, Reply reply) const;

private:
    std::map<std::string, Handler, std::less<>> m_handlers;
};

}  // namespace domusvera::ipc
