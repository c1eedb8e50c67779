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
// How long the window waits before it starts loading its start document, from
// DOMUSVERA_TEST_FIRST_LOAD_DELAY_MS (only with the hooks on; 0 otherwise or when not a
// whole number of milliseconds up to 10 minutes). Stands in for a machine so loaded that the
// first navigation starts seconds after the window appears.
unsigned test_first_load_delay_ms();

}  // namespace domusvera::platform
