#!/usr/bin/env bash
# The payment list of 1,000 apartments laid out by the list builder (default options and the Casaris
# layout) against plain pdf-lib drawing the same cell texts with the same fonts, in headless Chromium.
# Prints the figures and the ratio (target <= 1.5); never fails on time.
set -uo pipefail
cd "$(dirname "$0")/../.."
npx --no-install vite build -c bench/bills-pdf/vite.config.ts >/dev/null || { echo "bills-pdf: the page did not build"; exit 0; }
node bench/bills-pdf/run.mjs bench/.out/bills-pdf-dist || echo "bills-pdf: the measurement did not finish"
