#!/usr/bin/env bash
# Provider invoices: the register with 5,000 invoices in a month against 100 (first rows painted, then one
# more page), target ratio <= 1.5; and simulate-distribution over 1,000 units against the demo's 40, target
# <= 5. Prints the figures; never fails on time.
set -uo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
BIN="$BUILD/bin/domusvera-devservice"
UI=${UI_DIST:-ui/dist}
if [ ! -x "$BIN" ]; then echo "provider-invoices: $BIN is not built; skipped"; exit 0; fi
if [ ! -f "$UI/index.html" ]; then echo "provider-invoices: $UI is not built; skipped"; exit 0; fi

out=$(mktemp)
"$BIN" --listen 127.0.0.1:0 --db :memory: --seed demo --ui "$UI" > "$out" 2>/dev/null &
pid=$!
trap 'kill "$pid" 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 1 400); do
  grep -q '^listening on ' "$out" 2>/dev/null && break
  if ! kill -0 "$pid" 2>/dev/null; then echo "provider-invoices: the service ended before listening"; exit 0; fi
  sleep 0.01
done
url=$(sed -n 's/^listening on //p' "$out")
node bench/provider-invoices/run.mjs "$url" || echo "provider-invoices: the measurement did not finish"
