// Content type of an interface file, derived from its extension.
#pragma once

#include <string_view>

namespace domusvera::assets {

std::string_view content_type_for(std::string_view path);

}  // namespace domusvera::assets
