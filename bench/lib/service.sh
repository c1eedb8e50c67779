# Shared by the browser benchmarks' run.sh: starts the substitute service with a fresh seeded database and
# the built interface, then runs the benchmark's run.mjs against it. Figures only; a missing build or a
# service that does not start is reported and skipped, never a failure.
# usage (from bench/<name>/run.sh): . "$(dirname "$0")/../lib/service.sh"; bench_in_browser <name>
bench_in_browser() {
  local name=$1
  cd "$(dirname "${BASH_SOURCE[0]}")/../.." || return 0
  local bin="${BUILD:-build}/bin/domusvera-devservice" ui=${UI_DIST:-ui/dist}
  if [ ! -x "$bin" ]; then echo "$name: $bin is not built; skipped"; return 0; fi
  if [ ! -f "$ui/index.html" ]; then echo "$name: $ui is not built; skipped"; return 0; fi
  local out
  out=$(mktemp)
  "$bin" --listen 127.0.0.1:0 --db :memory: --seed demo --ui "$ui" > "$out" 2>/dev/null &
  local pid=$!
  trap "kill $pid 2>/dev/null; rm -f '$out'" EXIT
  for _ in $(seq 1 400); do
    grep -q '^listening on ' "$out" 2>/dev/null && break
    if ! kill -0 "$pid" 2>/dev/null; then echo "$name: the service ended before listening"; return 0; fi
    sleep 0.01
  done
  local url
  url=$(sed -n 's/^listening on //p' "$out")
  node "bench/$name/run.mjs" "$url" || echo "$name: the measurement did not finish"
}
