// Keeps exceptions from unwinding through C callbacks (GTK, WebKit, GIO).
#pragma once

#include <functional>
#include <string_view>

namespace domusvera::util {

// Runs `body`; an exception is caught here and reported to the test log when that is on.
// Returns false when `body` threw.
bool guarded(std::string_view where, const std::function<void()>& body) noexcept;

}  // namespace domusvera::util
