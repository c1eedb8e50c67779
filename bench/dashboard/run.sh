#!/usr/bin/env bash
# The dashboard with 1,000 units and 24 months of account history against the demo's 41, in headless
# Chromium: time from navigation to the figures and the analyses painted, and the service time of
# /dashboard/admin and /analytics/debtors. Prints the figures and the page's ratio (target <= 2); never
# fails on time. The history is written straight into a file database beside the running service, since
# no endpoint writes account sheets.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 0
bin="${BUILD:-build}/bin/domusvera-devservice" ui=${UI_DIST:-ui/dist}
if [ ! -x "$bin" ]; then echo "dashboard: $bin is not built; skipped"; exit 0; fi
if [ ! -f "$ui/index.html" ]; then echo "dashboard: $ui is not built; skipped"; exit 0; fi
if ! command -v sqlite3 > /dev/null; then echo "dashboard: sqlite3 is missing; skipped"; exit 0; fi
dir=$(mktemp -d)
"$bin" --listen 127.0.0.1:0 --db "$dir/bench.db" --seed demo --ui "$ui" > "$dir/out" 2>/dev/null &
pid=$!
trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf '$dir'" EXIT
for _ in $(seq 1 400); do
  grep -q '^listening on ' "$dir/out" 2>/dev/null && break
  if ! kill -0 "$pid" 2>/dev/null; then echo "dashboard: the service ended before listening"; exit 0; fi
  sleep 0.01
done
url=$(sed -n 's/^listening on //p' "$dir/out")
node bench/dashboard/run.mjs "$url" "$dir/bench.db" || echo "dashboard: the measurement did not finish"
