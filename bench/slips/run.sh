#!/usr/bin/env bash
# Payment slips for 1,000 apartments (classic two a page, and one statement a page) built by the slips
# builder against plain pdf-lib drawing the same texts with the same fonts, in headless Chromium.
# Prints the figures and the ratio (target <= 1.5); never fails on time.
set -uo pipefail
cd "$(dirname "$0")/../.."
npx --no-install vite build -c bench/slips/vite.config.ts >/dev/null || { echo "slips: the page did not build"; exit 0; }
node bench/slips/run.mjs bench/.out/slips-dist || echo "slips: the measurement did not finish"
