#!/usr/bin/env bash
# The readings import panel in headless Chromium: a workbook of readings from the file chosen to the
# review shown, plus one filter change; 40 rows on the demo association, then 1,000 rows once the
# association has 1,000 units, and a 5,000-row workbook. Prints the figures and the 1,000 / 40 ratio
# (target <= 1.5); never fails on time.
set -uo pipefail
. "$(dirname "$0")/../lib/service.sh"
bench_in_browser meters-import
