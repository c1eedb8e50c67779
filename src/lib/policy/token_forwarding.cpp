/*
 * Pulls sign-in tokens and the deep link out of start arguments. Arguments are first filtered to
 * those that parse as URLs, and then each domusvera: URL gives its token, keeping the original
 * order.
 */
#include "policy/token_forwarding.h"

#include "policy/url.h"

namespace domusvera::policy {

std::optional<std::string> token_from_url(std::string_view url) {
    const auto parts = parse_url(url);
    // The scheme is lowercased by parse_url, so "DomusVera:" matches as well.
    if (!parts || parts->scheme != kDeepLinkScheme) return std::nullopt;
    for (auto& [name, value] : parse_form(parts->query)) {
        // The value arrives form-decoded, with "+" turned into a space and %XX escapes resolved.
        if (name == "token") return std::move(value);
    }
    return std::nullopt;
}

std::vector<std::string> tokens_from_urls(const std::vector<std::string>& urls) {
    std::vector<std::string> tokens;
    for (const auto& url : urls) {
        if (auto token = token_from_url(url)) tokens.push_back(std::move(*token));
    }
    return tokens;
}

std::vector<std::string> urls_from_arguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> urls;
    for (const auto& arg : arguments) {
        // Any "scheme:" text counts, such as "a:b"; a plain word without a colon is dropped.
        if (parse_url(arg)) urls.push_back(arg);
    }
    return urls;
}

std::vector<std::string> tokens_from_arguments(const std::vector<std::string>& arguments) {
    return tokens_from_urls(urls_from_arguments(arguments));
}

std::optional<std::string> deep_link_from_arguments(const std::vector<std::string>& arguments) {
    // Two or more arguments record no deep link, even if one of them is a domusvera: URL.
    if (arguments.size() != 1) return std::nullopt;
    const auto parts = parse_url(arguments.front());
    if (!parts || parts->scheme != kDeepLinkScheme) return std::nullopt;
    return arguments.front();
}

}  // namespace domusvera::policy
