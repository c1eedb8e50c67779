// Just enough URL reading for the host's decisions: scheme, host, query and form decoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace domusvera::policy {

struct UrlParts {
    std::string scheme;  // lower-cased
    std::string host;    // lower-cased, without user info, port or IPv6 brackets; empty when none
    std::string query;   // after '?', before '#'
    std::string rest;    // everything after "scheme:"
};

// nullopt when the text is not an absolute URL (no valid scheme followed by ':').
std::optional<UrlParts> parse_url(std::string_view text);

// HTML form decoding: '+' is a blank, %XX a byte; a broken escape stays as written.
std::string form_decode(std::string_view text);

// Percent decoding only ('+' stays); a broken escape stays as written.
std::string percent_decode(std::string_view text);

// Splits a query at '&' and each piece at its first '=', form-decoding both sides.
std::vector<std::pair<std::string, std::string>> parse_form(std::string_view query);

}  // namespace domusvera::policy
