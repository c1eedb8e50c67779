/*
 * Runs a body inside a catch-all so no exception leaves this noexcept function; each caught one is
 * logged and yields false.
 */
#include "util/callback_guard.h"

#include "platform/test_hooks.h"

#include <exception>
#include <string>

namespace domusvera::util {

bool guarded(std::string_view where, const std::function<void()>& body) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        // Logging may itself throw; letting that escape would terminate.
        try { platform::test_log(std::string("exception ") + std::string(where) + ": " + e.what()); } catch (...) {}
    } catch (...) {
        try { platform::test_log(std::string("exception ") + std::string(where)); } catch (...) {}
    }
    return false;
}

}  // namespace domusvera::util
