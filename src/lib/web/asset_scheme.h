// dvapp://localhost/ — serves the interface from the asset table (single-page fallback) and
// the host's own /runtime-config.js.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace domusvera::web {

class AssetScheme {
public:
    AssetScheme();
    void handle(WebKitURISchemeRequest* request);

private:
    std::string m_runtime_config;
};

// The /runtime-config.js text: API base from DOMUSVERA_API_BASE, else the build setting.
std::string runtime_config_script();

}  // namespace domusvera::web
