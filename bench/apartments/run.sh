#!/usr/bin/env bash
# The apartments register with 1,000 units against the demo's 40, in headless Chromium: time from
# navigation to the first rows painted, and one sort. Prints the figures and the ratio (target <= 1.5);
# never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser apartments
