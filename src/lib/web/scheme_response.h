// Finishing a custom-scheme request with status, headers and bytes, in one place.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace domusvera::web {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    std::string body, const HeaderList& headers = {});

}  // namespace domusvera::web
