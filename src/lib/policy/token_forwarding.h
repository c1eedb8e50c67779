// Token forwarding: the sign-in tokens carried by domusvera: URLs, in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace domusvera::policy {

inline constexpr std::string_view kDeepLinkScheme = "domusvera";

// The first `token` query value of a domusvera: URL; nullopt for other schemes, non-URLs or
// URLs without a token.
std::optional<std::string> token_from_url(std::string_view url);

// One token per URL that has one, in the order of the URLs.
std::vector<std::string> tokens_from_urls(const std::vector<std::string>& urls);

// The arguments of a start (without the program path) that parse as absolute URLs, in order.
std::vector<std::string> urls_from_arguments(const std::vector<std::string>& arguments);

// The sign-in tokens a start (or a second start's hand-over) carries: one per URL argument that
// has one, in order. This is the only path from arguments to tokens, so a link is forwarded once.
std::vector<std::string> tokens_from_arguments(const std::vector<std::string>& arguments);

// The deep link recorded from a start: exactly one argument that is a domusvera: URL.
std::optional<std::string> deep_link_from_arguments(const std::vector<std::string>& arguments);

}  // namespace domusvera::policy
