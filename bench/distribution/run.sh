#!/usr/bin/env bash
# The month's distribution with 40 expenses over 1,000 units against the same month over the demo's 40,
# in headless Chromium: time from navigation to every spread shown, and one preview's service time.
# Prints the figures and the ratio (target <= 3); never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser distribution
