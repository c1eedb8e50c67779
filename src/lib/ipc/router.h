// Routes bridge requests to commands by exact name, after the origin check. Every request gets
// exactly one response, whatever the command does.
#pragma once

#include "ipc/protocol.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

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

// A command whose raw body goes to a file. The bridge writes the body to the file while it reads
// it, so a large body is never held in memory; given a body already in memory (`dispatch`), the
// router writes it itself. Both functions run on the main thread.
struct FileBodyCommand {
    using Target = std::function<std::variant<std::filesystem::path, Response>(const Request&)>;
    // Before the body is read: the file it goes to, or the answer that refuses it (nothing written).
    Target target;
    // Once the whole body is in that file.
    std::function<Response(const Request&, const std::filesystem::path&)> finish;
    // Optional: JSON arguments that name a file already written some other way; gives that file
    // (then `finish` runs) or the refusal. Without it JSON goes to `target` like any body.
    Target arguments = nullptr;
};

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
    void add_file_body(std::string name, FileBodyCommand command);
    bool has(std::string_view name) const;

    // Origin check, method check, exact name lookup; exceptions become a 500 with their text.
    void dispatch(const Request& request, Reply reply) const;

    // The file-body command that should receive this request's raw body as a stream: only for a
    // request that passes dispatch's checks and carries bytes (not JSON). Otherwise nullptr and
    // the request takes the ordinary path.
    const FileBodyCommand* file_body_command(const Request& request) const;

    // Runs `call` with dispatch's error handling: exceptions become a 500 with their text.
    static Response guarded(const std::function<Response()>& call);

private:
    std::map<std::string, Handler, std::less<>> m_handlers;
    std::map<std::string, std::shared_ptr<const FileBodyCommand>, std::less<>> m_file_body;
};

}  // namespace domusvera::ipc
