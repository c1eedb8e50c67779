# Shared by the benchmarks that measure a page of their own: builds bench/<name> with its Vite config into
# bench/.out/<name>-dist, then runs its run.mjs. Figures only; a page that does not build or a measurement
# that does not finish is reported, never a failure.
# usage (from bench/<name>/run.sh): . "$(dirname "$0")/../lib/page-build.sh"; bench_page <name>
bench_page() {
  local name=$1
  cd "$(dirname "${BASH_SOURCE[0]}")/../.." || return 0
  npx --no-install vite build -c "bench/$name/vite.config.ts" >/dev/null || { echo "$name: the page did not build"; return 0; }
  node "bench/$name/run.mjs" || echo "$name: the measurement did not finish"
}
