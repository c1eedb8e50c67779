#!/usr/bin/env bash
# The receipts listing of a month with 5,000 receipts against a month with 50, in headless Chromium:
# time from navigation to the first rows painted. Prints the figures and the ratio (target <= 1.5);
# never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser receipts
