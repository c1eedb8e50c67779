/*
 * Fills the update address template. expand_endpoint scans the pattern left to right; where a
 * known name sits between double braces, literal or percent-encoded, it writes that value
 * percent-escaped. Everything else is copied byte for byte. endpoint_arch maps machine names onto
 * the names the endpoint expects.
 */
#include "platform/updater/endpoint.h"

#include <array>
#include <cctype>
#include <utility>

namespace domusvera::updater {
namespace {

// An ASCII case-insensitive prefix test, so "%7b%7b" matches as well as "%7B%7B", and names match
// in any case.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Percent-escapes a value so it stays one path segment.
std::string escape_segment(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        // Letters, digits and -._~ stay; every other byte, including '/' and each UTF-8 byte,
        // becomes %XX, so "1.2/3" becomes "1.2%2F3" and cannot add a path segment.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string expand_endpoint(std::string_view pattern, const EndpointValues& values) {
    const std::array<std::pair<std::string_view, const std::string*>, 3> names{{
        {"target", &values.target}, {"arch", &values.arch}, {"current_version", &values.current_version}}};
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const auto rest = pattern.substr(i);
        bool replaced = false;
        // A form's closing must match its opening, so "{{arch%7D%7D" is copied unchanged; the
        // first name that fits wins.
        for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"{{", "}}"},
                                          std::pair<std::string_view, std::string_view>{"%7B%7B", "%7D%7D"}}) {
            if (!starts_with_ci(rest, open)) continue;
            for (const auto& [name, value] : names) {
                const auto after = rest.substr(open.size());
                // E.g. pattern "/{{ARCH}}/x" with arch "aarch64": at i=1 "{{" matches, "ARCH"
                // matches "arch", "}}" follows, so "aarch64" is written and i advances by 2+4+2 to
                // 9.
                if (starts_with_ci(after, name) && starts_with_ci(after.substr(name.size()), close)) {
                    out += escape_segment(*value);
                    i += open.size() + name.size() + close.size();
                    replaced = true;
                    break;
                }
            }
            if (replaced) break;
        }
        // Unknown names such as {{os}} are kept as written, one byte at a time.
        if (!replaced) out += pattern[i++];
    }
    return out;
}

std::string endpoint_arch(std::string_view machine) {
    if (machine == "amd64" || machine == "x64") return "x86_64";
    if (machine == "arm64") return "aarch64";
    // Any four-character i?86 name (i386, i486, i586, i686) becomes i686.
    if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return "i686";
    // Names such as armv7l become plain armv7; names not matched above pass through unchanged.
    if (machine.starts_with("armv7")) return "armv7";
    return std::string(machine);
}

}  // namespace domusvera::updater
