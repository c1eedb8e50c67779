#!/usr/bin/env bash
# The readings grid with 1,000 units (about 2,000 meters) against the demo's 40, in headless Chromium:
# first rows painted, 20 values typed with Enter, and the jump to the last row of a column (rows not
# yet fetched are loaded on the way). Prints the figures and the ratio (target <= 1.5); never fails
# on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser meter-readings
