#!/usr/bin/env bash
# DataTable with 5,000 rows against 50 rows in headless Chromium: first render and one sort.
# Prints the figures and the ratio (target <= 1.5); never fails on time.
set -euo pipefail
cd "$(dirname "$0")/../.."
npx vite build -c bench/datatable/vite.config.ts >/dev/null
node bench/datatable/run.mjs bench/.out/datatable-dist
