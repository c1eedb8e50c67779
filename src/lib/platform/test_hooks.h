// Test switches for the desktop tests and benchmarks. All of them stay off unless the
// environment variable DOMUSVERA_TEST_LOG names a file to write to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace domusvera::platform {

bool test_hooks_enabled();
// Appends "<ms since epoch> <line>" to the test log; does nothing when the hooks are off.
void test_log(std::string_view line);
// The probe script from DOMUSVERA_TEST_PROBE (only with the hooks on).
std::optional<std::string> test_probe_script();

}  // namespace domusvera::platform
