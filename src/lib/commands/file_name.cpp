/*
 * Turns an x-filename header into a name that can sit inside one folder, and decides which
 * extensions may be opened for viewing. The header must be visible ASCII. It is then
 * percent-decoded, checked as strict UTF-8, and has separators and control characters replaced.
 * Empty, blank, "." and ".." names fall back to the default.
 */
#include "commands/file_name.h"

#include "policy/url.h"

#include <array>

namespace domusvera::commands {
namespace {

// Tab is the only control character allowed. Bytes at or above 0x80 are refused, so non-ASCII
// names must arrive percent-encoded.
bool is_visible_ascii_or_tab(std::string_view text) {
    for (unsigned char c : text) {
        if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
    }
    return true;
}

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        std::size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // The last continuation byte would sit at index i+extra, so a sequence cut off by the end
        // of the string is refused.
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr std::array<uint32_t, 4> kMin = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, surrogates and anything above U+10FFFF. For example, C0 80
        // decodes to 0, which is below the two-byte minimum of 0x80.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string file_name_from_header(const std::optional<std::string>& header) {
    if (!header || !is_visible_ascii_or_tab(*header)) return std::string(kDefaultFileName);
    std::string name = policy::percent_decode(*header);
    if (!is_valid_utf8(name)) return std::string(kDefaultFileName);
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        // This runs after decoding, so an encoded slash is caught too: "a%2Fb.pdf" becomes
        // "a_b.pdf". Tabs become '_' here as well.
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) c = '_';
    }
    const auto first = name.find_first_not_of(" \t");
    // A name of only spaces, or an empty header, gets the default name.
    if (first == std::string::npos || name == "." || name == "..") return std::string(kDefaultFileName);
    return name;
}

bool is_viewable_file_name(std::string_view name) {
    const auto dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string ext;
    for (char c : name.substr(dot + 1)) {
        // Only ASCII letters are lowered; the bytes of a UTF-8 extension are left as they are.
        ext += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // "Report.PDF" is accepted; "archive.tar.gz" is refused, because only "gz" is compared.
    return ext == "pdf" || ext == "csv" || ext == "xml" || ext == "xlsx" || ext == "txt";
}

}  // namespace domusvera::commands
