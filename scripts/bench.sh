#!/usr/bin/env bash
# Runs every benchmark under bench/*/run.sh; they print figures and never fail on time.
set -uo pipefail
cd "$(dirname "$0")/.."
for b in bench/*/run.sh; do
  [ -x "$b" ] || continue
  echo "=== $b ==="
  "$b" || echo "benchmark $b did not finish"
done
