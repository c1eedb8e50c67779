/*
 * Parses version strings into numeric parts plus an optional pre-release tag, renders them back as
 * text, and orders them. is_newer combines parsing and comparison to decide whether an offered
 * build should be taken.
 */
#include "platform/updater/version.h"

#include <algorithm>
#include <charconv>

namespace domusvera::updater {

// Rebuilds the text from the parsed parts, so "v1.0-rc" gives "1.0-rc".
std::string Version::text() const {
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i) out += '.';
        out += std::to_string(numbers[i]);
    }
    if (!pre_release.empty()) out += "-" + pre_release;
    return out;
}

std::optional<Version> parse_version(std::string_view text) {
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
    Version version;
    // Only the first dash splits the text: in "1.0-rc-1" the tag is "rc-1".
    const auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        text = text.substr(0, dash);
        if (version.pre_release.empty()) return std::nullopt;
        for (char c : version.pre_release)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return std::nullopt;
    }
    while (true) {
        const auto dot = text.find('.');
        const auto part = text.substr(0, dot);
        // At most 9 digits per part, so any accepted part fits in an unsigned. Empty parts, as in
        // "1..2" or a trailing dot, are rejected.
        if (part.empty() || part.size() > 9) return std::nullopt;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars has to consume the whole part, so "1a" or "+1" are rejected.
        if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
        version.numbers.push_back(value);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    if (version.numbers.size() > 4) return std::nullopt;
    return version;
}

std::strong_ordering compare_versions(const Version& a, const Version& b) {
    const auto n = std::max(a.numbers.size(), b.numbers.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Missing parts count as 0, so "1.0" and "1.0.0" compare equal.
        const unsigned x = i < a.numbers.size() ? a.numbers[i] : 0;
        const unsigned y = i < b.numbers.size() ? b.numbers[i] : 0;
        if (x != y) return x <=> y;
    }
    // With equal numbers, a release sorts after its pre-release: "1.1.0" is greater than
    // "1.1.0-beta.2".
    if (a.pre_release.empty() != b.pre_release.empty())
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    // Tags are compared as plain strings, byte by byte, so "alpha" sorts before "beta".
    return a.pre_release.compare(b.pre_release) <=> 0;
}

bool is_newer(std::string_view offered, std::string_view running) {
    const auto a = parse_version(offered);
    const auto b = parse_version(running);
    return a && b && compare_versions(*a, *b) == std::strong_ordering::greater;
}

}  // namespace domusvera::updater
