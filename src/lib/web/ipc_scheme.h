// dvipc://localhost/<command> — the command bridge. Reads the request (headers, raw body),
// hands it to the router and always finishes the request with the router's answer.
#pragma once

#include "ipc/router.h"
#include "util/gobject_ptr.h"

#include <webkit2/webkit2.h>

#include <functional>

namespace domusvera::web {

class IpcScheme {
public:
    // `main_view` tells which web view is the main window's; commands answer only that one.
    IpcScheme(const ipc::Router& router, std::function<WebKitWebView*()> main_view);
    void handle(WebKitURISchemeRequest* request);

private:
    void dispatch(WebKitURISchemeRequest* request, ipc::Request ipc_request);
    void stream_to_file(WebKitURISchemeRequest* request, ipc::Request ipc_request,
                        util::GObjectPtr<GInputStream> body, const ipc::FileBodyCommand& command);

    const ipc::Router& m_router;
    std::function<WebKitWebView*()> m_main_view;
};

}  // namespace domusvera::web
