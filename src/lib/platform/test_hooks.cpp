/*
 * Reads the test switches from environment variables. Every switch here stays off unless
 * DOMUSVERA_TEST_LOG names a non-empty path, and that path is also the append-only log file.
 */
#include "platform/test_hooks.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace domusvera::platform {
namespace {

const char* log_path() {
    // Read once on first use and cached for the life of the process, so later changes to the
    // environment are not seen; an empty value counts as unset.
    static const char* path = [] {
        const char* p = std::getenv("DOMUSVERA_TEST_LOG");
        return (p && *p) ? p : nullptr;
    }();
    return path;
}

}  // namespace

bool test_hooks_enabled() { return log_path() != nullptr; }

void test_log(std::string_view line) {
    if (!test_hooks_enabled()) return;
    static std::mutex mutex;
    // The timestamp is taken before the lock, so under contention lines can land in the file
    // slightly out of time order.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    // The mutex serialises appends from several threads; the file is reopened for every line and
    // the line is written out when the stream closes at scope end.
    std::lock_guard lock(mutex);
    std::ofstream out(log_path(), std::ios::app);
    out << now << ' ' << line << '\n';
}

std::optional<std::string> test_probe_script() {
    if (!test_hooks_enabled()) return std::nullopt;
    const char* path = std::getenv("DOMUSVERA_TEST_PROBE");
    if (!path || !*path) return std::nullopt;
    // Binary mode keeps the script's bytes as they are; a missing or unreadable file gives
    // nothing.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned test_first_load_delay_ms() {
    if (!test_hooks_enabled()) return 0;
    const char* text = std::getenv("DOMUSVERA_TEST_FIRST_LOAD_DELAY_MS");
    if (!text || !*text) return 0;
    unsigned value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    // The whole text must be digits: "250ms" stops at 'm' and gives 0, as does anything above
    // 600000 (10 minutes) or a value that overflows unsigned.
    if (error != std::errc() || stop != end || value > 600'000) return 0;
    return value;
}

}  // namespace domusvera::platform
