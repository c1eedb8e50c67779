// Release versions ("1.0.8", "1.1.0-beta.2") and their order, for deciding whether an offered
// build is newer than the running one.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace domusvera::updater {

struct Version {
    std::vector<unsigned> numbers;  // 1 to 4 dot-separated parts; missing parts count as 0
    std::string pre_release;        // after '-'; a pre-release sorts before its release

    std::string text() const;
};

// Digits and dots with an optional "-suffix" (a leading 'v' is accepted); nullopt otherwise.
std::optional<Version> parse_version(std::string_view text);

std::strong_ordering compare_versions(const Version& a, const Version& b);

// True when `offered` is strictly newer than `running`; false when either does not parse.
bool is_newer(std::string_view offered, std::string_view running);

}  // namespace domusvera::updater
