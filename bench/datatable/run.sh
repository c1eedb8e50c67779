#!/usr/bin/env bash
# DataTable with 5,000 rows against 50 rows in headless Chromium: first render and one sort.
# Prints the figures and the ratio (target <= 1.5); never fails on time.
. "$(dirname "$0")/../lib/page-build.sh"
bench_page datatable
