#!/usr/bin/env bash
# The announcements list with 5,000 messages against 100, in headless Chromium: time from navigation
# to the first rows painted, to the complete list, and one filter. Prints the figures and the ratios
# (target for the first rows <= 1.5); never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser messages
