/*
 * Gives a file path its Content-Type from the last extension of its final segment, compared
 * case-insensitively against a fixed table of 23 pairs. A name without a dot, or with an unknown
 * extension, gets application/octet-stream.
 */
#include "assets/content_type.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace domusvera::assets {

std::string_view content_type_for(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"webmanifest", "application/manifest+json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"txt", "text/plain; charset=utf-8"},
        {"wasm", "application/wasm"},
        {"pdf", "application/pdf"},
        {"xml", "application/xml"},
    };
    const auto slash = path.rfind('/');
    // Only the last segment is searched for a dot, so "/v1.2/readme" is not read as having the
    // extension "2/readme".
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    // For "/img/Logo.PNG" the extension is "PNG", which is lowered to "png" and gives "image/png".
    // A trailing dot gives an empty extension, which matches nothing.
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A plain linear scan; the first equal extension wins.
    for (const auto& [e, type] : kTypes) {
        if (e == ext) return type;
    }
    return "application/octet-stream";
}

}  // namespace domusvera::assets
