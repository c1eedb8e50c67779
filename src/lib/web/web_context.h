// The web engine's context: persistent website data under the user's data folder and every
// custom scheme registered in one place.
#pragma once

#include "ipc/router.h"
#include "util/gobject_ptr.h"
#include "web/asset_scheme.h"
#include "web/ipc_scheme.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

namespace domusvera::web {

class WebContext {
public:
    WebContext(const ipc::Router& router, std::function<WebKitWebView*()> main_view);
    WebKitWebContext* get() const { return m_context.get(); }

private:
    util::GObjectPtr<WebKitWebContext> m_context;
    std::unique_ptr<AssetScheme> m_assets;
    std::unique_ptr<IpcScheme> m_ipc;
};

}  // namespace domusvera::web
