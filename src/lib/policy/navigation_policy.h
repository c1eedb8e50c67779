// Which navigations the web view may perform, and what happens to the others.
#pragma once

#include <string_view>

namespace domusvera::policy {

inline constexpr std::string_view kAssetScheme = "dvapp";
inline constexpr std::string_view kIpcScheme = "dvipc";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "dvapp://localhost";

enum class NavigationDecision { Allow, OpenExternally, Deny };

struct NavigationRequest {
    std::string_view url;
    bool payment_embed_active = false;
};

// Main frame and embedded frames alike.
NavigationDecision decide(const NavigationRequest& request);

// A page asked for a new window: never granted; addresses the system may open go outside.
NavigationDecision decide_new_window(std::string_view url);

// Schemes handed to the system's default handler: http, https, mailto and tel.
bool may_open_externally(std::string_view url);

}  // namespace domusvera::policy
