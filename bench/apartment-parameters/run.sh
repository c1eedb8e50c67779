#!/usr/bin/env bash
# The apartment parameters grid with 1,000 units against the demo's 40, in headless Chromium: time from
# navigation to the first rows painted, then 20 cells typed and committed by keyboard. Prints the figures
# and the ratio (target <= 1.5); never fails on time.
set -uo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
BIN="$BUILD/bin/domusvera-devservice"
UI=${UI_DIST:-ui/dist}
if [ ! -x "$BIN" ]; then echo "apartment-parameters: $BIN is not built; skipped"; exit 0; fi
if [ ! -f "$UI/index.html" ]; then echo "apartment-parameters: $UI is not built; skipped"; exit 0; fi

out=$(mktemp)
"$BIN" --listen 127.0.0.1:0 --db :memory: --seed demo --ui "$UI" > "$out" 2>/dev/null &
pid=$!
trap 'kill "$pid" 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 1 400); do
  grep -q '^listening on ' "$out" 2>/dev/null && break
  if ! kill -0 "$pid" 2>/dev/null; then echo "apartment-parameters: the service ended before listening"; exit 0; fi
  sleep 0.01
done
url=$(sed -n 's/^listening on //p' "$out")
node bench/apartment-parameters/run.mjs "$url" || echo "apartment-parameters: the measurement did not finish"
