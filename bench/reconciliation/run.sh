#!/usr/bin/env bash
# Bank reconciliation: a statement of 100 lines against one of 2,000 (LINES to change it), read and
# matched by the service (time per line), then opened in headless Chromium (time to the first lines
# painted). Prints the figures and the ratios (target <= 1.5); never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser reconciliation
