#!/usr/bin/env bash
# The bills register with the lists of 1,000 units over the months the service lets us generate against the
# demo's, in headless Chromium: time from navigation to the first rows painted. Prints the figures and
# the ratio (target <= 1.5); never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser bills
