#!/usr/bin/env bash
# The heat calculation's live preview of a 1,000-line configuration against a 40-line one, in headless
# Chromium: from the last keystroke to the reconciliation line painted, the 450 ms wait excluded. One
# run each; prints the figures and the ratio (target <= 1.5); never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser heat-distribution
