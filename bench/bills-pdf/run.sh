#!/usr/bin/env bash
# The payment list of 1,000 apartments laid out by the list builder (default options and the Casaris
# layout) against plain pdf-lib drawing the same cell texts with the same fonts, in headless Chromium;
# then the viewer scrolled through that list, with the pages it keeps drawn at any moment.
# Prints the figures and the ratio (target <= 1.5); never fails on time.
. "$(dirname "$0")/../lib/page-build.sh"
bench_page bills-pdf
