#!/usr/bin/env bash
# Runs every test suite against the one build and reports which failed.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
run_suite() {
  local name=$1; shift
  echo "=== $name ==="
  if ! "$@"; then failed+=("$name"); fi
}
run_suite native make --no-print-directory test-native
run_suite native-sanitizers make --no-print-directory test-asan
run_suite interface make --no-print-directory test-ui
if [ -f tests/e2e/playwright.config.ts ]; then
  run_suite browser-e2e make --no-print-directory test-e2e
fi
run_suite desktop make --no-print-directory test-desktop
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED suites: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
