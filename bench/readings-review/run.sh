#!/usr/bin/env bash
# The readings review's queue with about 2,000 pending submissions against the demo's few, in headless
# Chromium: first rows painted, and 50 steps down with J (the next page of 60 is read on the way).
# Prints the figures and the ratio; never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser readings-review
