#!/usr/bin/env bash
# Start-up of the substitute service with a fresh seeded in-memory database, and a few request timings.
# Prints figures; never fails on time.
set -uo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
BIN="$BUILD/bin/domusvera-devservice"
if [ ! -x "$BIN" ]; then echo "devservice: $BIN is not built; skipped"; exit 0; fi

runs=5
total=0
for i in $(seq 1 $runs); do
  out=$(mktemp)
  start=$(date +%s%N)
  "$BIN" --listen 127.0.0.1:0 --db :memory: --seed demo > "$out" 2>/dev/null &
  pid=$!
  until grep -q '^listening on ' "$out" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "devservice: the service ended before listening"; rm -f "$out"; exit 0; fi
    sleep 0.005
  done
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  total=$((total + ms))
  url=$(sed -n 's/^listening on //p' "$out")
  if [ "$i" -eq 1 ]; then
    token=$(curl -s -X POST "$url/api/v1/auth/login" -H 'Content-Type: application/json' \
      -d '{"email":"demo.admin@domusvera.test","password":"demo1234"}' | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
    login_ms=$(curl -s -o /dev/null -w '%{time_total}' -X POST "$url/api/v1/auth/login" -H 'Content-Type: application/json' \
      -d '{"email":"demo.admin@domusvera.test","password":"demo1234"}')
    list_ms=$(curl -s -o /dev/null -w '%{time_total}' "$url/api/v1/apartments?per_page=999" \
      -H "Authorization: Bearer $token" -H 'X-Tenant-ID: 1')
  fi
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  rm -f "$out"
  echo "devservice start-up (fresh seeded database), run $i: ${ms} ms"
done
echo "devservice start-up, mean of $runs: $((total / runs)) ms"
echo "devservice sign-in (password check): ${login_ms:-?} s"
echo "devservice GET /apartments?per_page=999 (41 units): ${list_ms:-?} s"

# Latency under 20 concurrent clients on a file database, alone and beside four clients guessing
# passwords (target: p99 loaded/alone <= 2, no connection reset).
dir=$(mktemp -d)
out="$dir/service.out"
"$BIN" --listen 127.0.0.1:0 --db "$dir/load.sqlite" --seed demo > "$out" 2>/dev/null &
pid=$!
until grep -q '^listening on ' "$out" 2>/dev/null; do
  if ! kill -0 "$pid" 2>/dev/null; then echo "devservice: the service ended before listening"; break; fi
  sleep 0.01
done
url=$(sed -n 's/^listening on //p' "$out")
[ -n "$url" ] && python3 "$(dirname "$0")/load.py" "$url" 20 200 4
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
rm -rf "$dir"
