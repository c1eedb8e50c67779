#!/usr/bin/env bash
# The apartment parameters grid with 1,000 units against the demo's 40, in headless Chromium: time from
# navigation to the first rows painted, then 20 cells typed and committed by keyboard. Prints the figures
# and the ratio (target <= 1.5); never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser apartment-parameters
