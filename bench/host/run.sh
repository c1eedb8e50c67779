#!/usr/bin/env bash
# Host benchmarks (figures only, never a pass/fail on time):
#  1. cold start until the start document has painted, against WebKitGTK's MiniBrowser loading
#     the same interface build from a loopback server; median of several runs;
#  2. memory of the process tree (PSS of the program and its WebKit processes, summed) 10 s idle
#     after the sign-in screen has painted, then 10 s after the apartments register with 1,000
#     units has painted, beside MiniBrowser on the same page of the same interface build;
#  3. 50 MB through open_bytes (page → host → file) against cp of the same bytes.
# Both programs run with the same renderer: the host picks shared-memory buffers when there is
# no GPU render node (WEBKIT_DISABLE_DMABUF_RENDERER=1, see src/main.cpp), so MiniBrowser is
# given the same setting; its default renderer would make the comparison flatter the host.
# usage: bench/host/run.sh [build-dir]   (RUNS=5 cold starts by default; MEM_RUNS=1 per figure)
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE=$ROOT/bench/host
BUILD=$(cd "${1:-$ROOT/build}" 2>/dev/null && pwd) || { echo "no build folder"; exit 1; }
RUNS=${RUNS:-5}
MEM_RUNS=${MEM_RUNS:-1}
UNITS=1000

if [ -z "${DV_BENCH_INNER:-}" ]; then
  exec timeout -k 5 900 xvfb-run -a -s "-screen 0 1600x1000x24" \
    dbus-run-session -- env DV_BENCH_INNER=1 RUNS="$RUNS" MEM_RUNS="$MEM_RUNS" bash "$0" "$BUILD" 2> /dev/null
fi

BIN=$BUILD/bin/domusvera
SERVER=$BUILD/bin/domusvera-test-server
SERVICE_BIN=$BUILD/bin/domusvera-devservice
MINIBROWSER=/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser
DIST=${DOMUSVERA_UI_DIST:-$ROOT/ui/dist}
PY=/usr/bin/python3
WORK=$(mktemp -d /tmp/domusvera-bench-XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
now_ms() { date +%s%3N; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) {print "n/a"} else if (NR%2) {print a[(NR+1)/2]} else {print (a[NR/2]+a[NR/2+1])/2}}'; }

for f in "$BIN" "$SERVER"; do [ -x "$f" ] || { echo "missing $f (build first)"; exit 1; }; done

# MiniBrowser loads the built interface from a loopback server; without it there is nothing to
# compare against (the host carries its own copy of the interface and is measured regardless).
have_ui=yes
if [ ! -f "$DIST/index.html" ]; then
  have_ui=""
  echo "no built interface at $DIST (make build): the comparisons with MiniBrowser are skipped"
fi
have_mini=""
if [ -z "$have_ui" ]; then :
elif [ -x "$MINIBROWSER" ]; then have_mini=yes
else echo "MiniBrowser not found at $MINIBROWSER (package libwebkit2gtk-4.1-0; make setup installs it)"
fi

# The host's renderer choice (src/main.cpp), made here once for both programs.
if [ -z "${WEBKIT_DISABLE_DMABUF_RENDERER+set}" ] && ! { [ -r /dev/dri/renderD128 ] && [ -w /dev/dri/renderD128 ]; }; then
  export WEBKIT_DISABLE_DMABUF_RENDERER=1
fi
if [ "${WEBKIT_DISABLE_DMABUF_RENDERER:-0}" != 0 ]; then
  echo "renderer for both programs: shared memory (WEBKIT_DISABLE_DMABUF_RENDERER=$WEBKIT_DISABLE_DMABUF_RENDERER)"
else
  echo "renderer for both programs: the engine's default (DMA-BUF)"
fi

# MiniBrowser opens at 1024×768 whatever --geometry says; the host's window is 1440×900.
size_like_host() {  # size_like_host <pid>: resizes the program's window once it is on the screen
  timeout 30 xdotool search --sync --onlyvisible --pid "$1" --name . windowsize 1440 900 > /dev/null 2>&1 &
}

# The same interface build for both programs, each told to report its first painted frame
# (two animation frames after load) to the loopback server.
mkdir -p "$WORK/site" "$WORK/home" "$WORK/tmp"
[ -n "$have_ui" ] && cp -r "$DIST"/. "$WORK/site/"
"$SERVER" "$WORK/site" > "$WORK/server.out" &
pids+=($!)
port=""
for _ in $(seq 1 50); do
  port=$(sed -n 's/^listening \([0-9]*\)$/\1/p' "$WORK/server.out"); [ -n "$port" ] && break; sleep 0.1
done
PAINT_JS="addEventListener('load',()=>requestAnimationFrame(()=>requestAnimationFrame(()=>fetch('http://127.0.0.1:$port/painted').catch(()=>{}))));"
echo "if (window === window.top) { $PAINT_JS }" > "$WORK/paint-probe.js"
[ -n "$have_ui" ] && sed -i "s#<head>#<head><script>$PAINT_JS</script>#" "$WORK/site/index.html"

export HOME=$WORK/home XDG_DATA_HOME=$WORK/home/data XDG_CACHE_HOME=$WORK/home/cache XDG_CONFIG_HOME=$WORK/home/config
export TMPDIR=$WORK/tmp DOMUSVERA_API_BASE=http://127.0.0.1:9/api/v1

painted_after() {  # painted_after <start ms> <count before>: ms from start to the next "painted" line
  local start=$1 before=$2 deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    local n; n=$(grep -c '^painted' "$WORK/server.out")
    if [ "$n" -gt "$before" ]; then
      echo $(( $(grep '^painted' "$WORK/server.out" | sed -n "$((before + 1))p" | cut -d' ' -f2) - start ))
      return 0
    fi
    sleep 0.01
  done
  return 1
}
run_once() {  # run_once <command...>: prints ms until painted
  local before; before=$(grep -c '^painted' "$WORK/server.out")
  local start; start=$(now_ms)
  "$@" > /dev/null 2>&1 &
  local pid=$!
  [ "$1" = "$MINIBROWSER" ] && size_like_host "$pid"
  local status=0
  painted_after "$start" "$before" || status=1
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  sleep 0.5
  return $status
}

host_times=(); mini_times=()
for i in $(seq 1 "$RUNS"); do
  t=$(DOMUSVERA_TEST_LOG=$WORK/host.log DOMUSVERA_TEST_PROBE=$WORK/paint-probe.js run_once "$BIN") && host_times+=("$t")
  if [ -n "$have_mini" ]; then
    t=$(run_once "$MINIBROWSER" --geometry=1440x900 "http://127.0.0.1:$port/index.html") && mini_times+=("$t")
  fi
done
host_median=$(printf '%s\n' "${host_times[@]}" | median)
echo "cold start to painted start document, domusvera:  median ${host_median} ms  (runs: ${host_times[*]})"
if [ ${#mini_times[@]} -gt 0 ]; then
  mini_median=$(printf '%s\n' "${mini_times[@]}" | median)
  echo "cold start to painted start document, MiniBrowser: median ${mini_median} ms  (runs: ${mini_times[*]})"
  awk -v a="$host_median" -v b="$mini_median" 'BEGIN { if (b > 0) printf "ratio domusvera / MiniBrowser: %.2f (target <= 1.2)\n", a / b }'
elif [ -n "$have_mini" ]; then
  echo "cold start, MiniBrowser: no run painted the start document"
fi

. "$HERE/memory.sh"

# 50 MB through open_bytes: the page builds the bytes, then times each call end to end, both the
# way the interface sends documents (staged by the page's process, then named by its token) and
# as a plain request body. With the test log on, the opener only records the file.
cat > "$WORK/bytes-probe.js" <<JS
if (window === window.top && location.protocol === 'dvapp:') addEventListener('load', async () => {
  const bytes = new Uint8Array(50 * 1024 * 1024);
  for (let i = 0; i < bytes.length; i += 4096) bytes[i] = i & 255;
  const timed = async (send) => {
    const times = [];
    for (let i = 0; i < $RUNS; i++) {
      const t0 = performance.now();
      const r = await send();
      await r.text();
      times.push(Math.round(performance.now() - t0) + (r.status === 200 ? '' : '!' + r.status));
    }
    return times.join(' ');
  };
  const staged = typeof window.__domusveraStageBytes !== 'function' ? 'none' : await timed(() =>
    fetch('dvipc://localhost/open_bytes', { method: 'POST', headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ staged: window.__domusveraStageBytes(bytes), fileName: 'bench.pdf' }) }));
  const body = await timed(() => fetch('dvipc://localhost/open_bytes', { method: 'POST',
    headers: { 'content-type': 'application/octet-stream', 'x-filename': 'bench.pdf' }, body: bytes }));
  fetch('dvipc://localhost/__test/log', { method: 'POST', headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ open_bytes_staged_ms: staged, open_bytes_body_ms: body }) });
});
JS
DOMUSVERA_TEST_LOG=$WORK/bytes.log DOMUSVERA_TEST_PROBE=$WORK/bytes-probe.js "$BIN" > /dev/null 2>&1 &
bin_pid=$!
deadline=$((SECONDS + 180))
while [ $SECONDS -lt $deadline ] && ! grep -q open_bytes_body_ms "$WORK/bytes.log" 2>/dev/null; do sleep 0.2; done
kill "$bin_pid" 2>/dev/null; wait "$bin_pid" 2>/dev/null
series() { grep -o "\"$1\":\"[^\"]*\"" "$WORK/bytes.log" 2>/dev/null | cut -d'"' -f4; }
staged_runs=$(series open_bytes_staged_ms)
body_runs=$(series open_bytes_body_ms)
open_median=$(tr ' ' '\n' <<<"$staged_runs" | grep -E '^[0-9]+$' | median)
body_median=$(tr ' ' '\n' <<<"$body_runs" | grep -E '^[0-9]+$' | median)
echo "50 MB through open_bytes, staged (the interface's path): median ${open_median} ms  (runs: ${staged_runs:-none})"
echo "50 MB through open_bytes, as a request body:            median ${body_median} ms  (runs: ${body_runs:-none})"

head -c $((50 * 1024 * 1024)) /dev/zero > "$WORK/source.bin"
cp_times=()
for i in $(seq 1 "$RUNS"); do
  s=$(date +%s%N); cp "$WORK/source.bin" "$WORK/tmp/copy.bin"; e=$(date +%s%N)
  cp_times+=($(( (e - s) / 1000000 )))
done
cp_median=$(printf '%s\n' "${cp_times[@]}" | median)
echo "50 MB with cp:            median ${cp_median} ms  (runs: ${cp_times[*]})"
awk -v a="$open_median" -v b="$cp_median" 'BEGIN { if (b > 0 && a == a + 0) printf "ratio open_bytes (staged) / cp: %.2f (target <= 2)\n", a / b }'
awk -v a="$body_median" -v b="$cp_median" 'BEGIN { if (b > 0 && a == a + 0) printf "ratio open_bytes (request body) / cp: %.2f\n", a / b }'
