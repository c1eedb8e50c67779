/*
 * Splits URLs into a lowercased scheme, the text after the colon, the query, and a host for forms
 * with "//". It also decodes percent and form encoding and splits query strings into ordered
 * name/value pairs. The navigation and token rules build on these pieces.
 */
#include "policy/url.h"

#include <cctype>

namespace domusvera::policy {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // Casting to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view text, bool plus_is_blank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plus_is_blank) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() &&
                   hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// The scheme runs up to the first colon, must start with a letter and may hold letters, digits,
// '+', '-' and '.'. The rest is kept verbatim.
std::optional<UrlParts> parse_url(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view scheme = text.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
    for (char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }
    UrlParts parts;
    parts.scheme = lower(scheme);
    std::string_view rest = text.substr(colon + 1);
    parts.rest = std::string(rest);

    const auto hash = rest.find('#');
    const std::string_view before_fragment = rest.substr(0, hash);
    const auto question = before_fragment.find('?');
    // The query is whatever lies between the first '?' and the '#'; it stays empty when there is
    // no '?'.
    if (question != std::string_view::npos) parts.query = std::string(before_fragment.substr(question + 1));

    if (before_fragment.starts_with("//")) {
        std::string_view authority = before_fragment.substr(2);
        // The authority ends at the first '/', '?' or backslash. Userinfo up to the last '@' is
        // dropped.
        authority = authority.substr(0, authority.find_first_of("/?\\"));
        const auto at = authority.rfind('@');
        if (at != std::string_view::npos) authority = authority.substr(at + 1);
        std::string_view host;
        if (authority.starts_with("[")) {
            const auto close = authority.find(']');
            // The host of a bracketed IPv6 address has its brackets removed; without a closing
            // bracket, everything after '[' is used.
            host = authority.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        } else {
            host = authority.substr(0, authority.find(':'));
        }
        parts.host = lower(host);
        if (!parts.host.empty() && parts.host.back() == '.') parts.host.pop_back();
    }
    return parts;
}

std::string form_decode(std::string_view text) { return decode(text, true); }

std::string percent_decode(std::string_view text) { return decode(text, false); }

// Splits on '&' and decodes both sides of each piece. Empty pieces are skipped, so "a=1&&b" gives
// two pairs. A piece without '=' gets an empty value, and only the first '=' splits, so "a=b=c"
// gives ("a", "b=c").
std::vector<std::pair<std::string, std::string>> parse_form(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    // An empty query takes one pass over an empty piece and returns no pairs.
    while (start <= query.size()) {
        const auto amp = query.find('&', start);
        const std::string_view piece =
            query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!piece.empty()) {
            const auto eq = piece.find('=');
            if (eq == std::string_view::npos) {
                pairs.emplace_back(form_decode(piece), std::string());
            } else {
                pairs.emplace_back(form_decode(piece.substr(0, eq)), form_decode(piece.substr(eq + 1)));
            }
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return pairs;
}

}  // namespace domusvera::policy
