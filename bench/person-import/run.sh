#!/usr/bin/env bash
# The person import wizard in headless Chromium, against 1,000 apartments: a 200-row CSV and a 5,000-row
# CSV, time from choosing the file to the review's rows painted, and the longest main-thread task.
# Prints the figures, the ratio (target <= 30, linear) and the longest task (target <= 100 ms); never
# fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser person-import
