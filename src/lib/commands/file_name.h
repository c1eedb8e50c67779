// File-name rules shared by save_file and open_bytes, and the allow-list of viewable types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace domusvera::commands {

inline constexpr std::string_view kDefaultFileName = "document.pdf";
inline constexpr std::string_view kRefusedTypeText = "Tip de fișier nepermis.";

// The name from an x-filename header (URI-component encoded). Falls back to "document.pdf"
// when the header is absent, is not visible ASCII and tabs, decodes to invalid UTF-8, or
// leaves nothing usable. Slashes and backslashes become '_', control characters too, and a
// name that would denote a folder ("." or "..") is replaced, so the name never leaves its folder.
std::string file_name_from_header(const std::optional<std::string>& header);

// The lower-cased extension is one of pdf, csv, xml, xlsx, txt; a name without one is refused.
bool is_viewable_file_name(std::string_view name);

}  // namespace domusvera::commands
