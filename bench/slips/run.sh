#!/usr/bin/env bash
# Payment slips for 1,000 apartments (classic two a page, and one statement a page) built by the slips
# builder against plain pdf-lib drawing the same texts with the same fonts, in headless Chromium.
# Prints the figures and the ratio (target <= 1.5); never fails on time.
. "$(dirname "$0")/../lib/page-build.sh"
bench_page slips
