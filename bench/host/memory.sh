# Sourced by run.sh (its variables and helpers): the memory figures. Each program starts with a
# fresh profile against the substitute service holding 1,000 units, its page driver
# (memory-driver.js) reports when the page has painted, and after 10 s idle the PSS of the
# program and its WebKit processes is summed (tree_pss.py). MiniBrowser loads the same interface
# build from the service (the browser build, its API on the same origin).

memory_drivers() {  # memory_drivers <site folder> <painted url> <session json>
  local site=$1
  "$PY" - "$HERE/memory-driver.js" "$WORK" "$site" "$2" "$3" "$have_ui" <<'PY'
import pathlib, sys
template, work, site, painted, session, have_ui = sys.argv[1:7]
text = pathlib.Path(template).read_text().replace("__PAINTED__", painted).replace("__SESSION__", session)
for stage in ("signin", "register"):
    pathlib.Path(work, f"driver-{stage}.js").write_text(text.replace("__STAGE__", repr(stage)))
if have_ui:
    # Read once, at the document's start: the interface replaces the address as it routes.
    pathlib.Path(site, "bench-driver.js").write_text(
        text.replace("__STAGE__", "new URLSearchParams(location.search).get('bench')"))
    index = pathlib.Path(site, "index.html")
    index.write_text(index.read_text().replace("<head>", '<head><script src="/bench-driver.js"></script>', 1))
PY
}

# measure_memory <stage> <program: domusvera|minibrowser>: prints "<kB> <processes> <detail> <mark>"
# (nothing when the page did not report within two minutes).
measure_memory() {
  local stage=$1 program=$2 profile pid mark="" deadline
  profile=$(mktemp -d "$WORK/profile-XXXXXX")
  mkdir -p "$profile/tmp"
  local before; before=$(grep -cE "^painted [0-9]+ $stage" "$WORK/server.out")
  if [ "$program" = domusvera ]; then
    HOME=$profile XDG_DATA_HOME=$profile/data XDG_CACHE_HOME=$profile/cache XDG_CONFIG_HOME=$profile/config \
      TMPDIR=$profile/tmp DOMUSVERA_API_BASE=$MEMORY_SERVICE/api/v1 \
      DOMUSVERA_TEST_LOG=$profile/host.log DOMUSVERA_TEST_PROBE=$WORK/driver-$stage.js \
      "$BIN" > /dev/null 2>&1 &
    pid=$!
  else
    HOME=$profile XDG_DATA_HOME=$profile/data XDG_CACHE_HOME=$profile/cache XDG_CONFIG_HOME=$profile/config \
      TMPDIR=$profile/tmp "$MINIBROWSER" "$MEMORY_SERVICE/?bench=$stage" > /dev/null 2>&1 &
    pid=$!
    size_like_host "$pid"
  fi
  deadline=$((SECONDS + 120))
  while [ $SECONDS -lt $deadline ] && kill -0 "$pid" 2>/dev/null; do
    mark=$(grep -E "^painted [0-9]+ $stage" "$WORK/server.out" | sed -n "$((before + 1))p" | cut -d' ' -f3)
    [ -n "$mark" ] && break
    sleep 0.2
  done
  if [ -n "$mark" ]; then
    sleep 10
    echo "$("$PY" "$HERE/tree_pss.py" "$pid") $mark"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  sleep 0.5
}

memory_figures() {
  if [ ! -x "$SERVICE_BIN" ]; then echo "memory: $SERVICE_BIN is not built; skipped"; return; fi
  local site=$WORK/memory-site
  mkdir -p "$site"
  [ -n "$have_ui" ] && cp -r "$DIST"/. "$site/"
  "$SERVICE_BIN" --listen 127.0.0.1:0 --db :memory: --seed demo ${have_ui:+--ui "$site"} > "$WORK/service.out" 2>&1 &
  pids+=($!)
  local svc_port=""
  for _ in $(seq 1 100); do
    svc_port=$(sed -n 's#^listening on http://127.0.0.1:\([0-9]*\)$#\1#p' "$WORK/service.out"); [ -n "$svc_port" ] && break; sleep 0.1
  done
  if [ -z "$svc_port" ]; then echo "memory: the substitute service did not start; skipped"; return; fi
  MEMORY_SERVICE=http://127.0.0.1:$svc_port
  local session
  session=$("$PY" "$HERE/seed_units.py" "$MEMORY_SERVICE" "$UNITS" 2> "$WORK/seed.err") ||
    { echo "memory: adding $UNITS units failed: $(tail -n1 "$WORK/seed.err")"; return; }
  memory_drivers "$site" "http://127.0.0.1:$port/painted" "$session"

  local stage program label result kb
  for stage in signin register; do
    [ "$stage" = signin ] && label="sign-in screen" || label="apartments register ($UNITS units)"
    local line="memory (PSS of the process tree, 10 s idle), $label:"
    local host_kb="" mini_kb=""
    for program in domusvera minibrowser; do
      [ "$program" = minibrowser ] && [ -z "$have_mini" ] && continue
      local sizes=() detail="" processes="" rows="" name=domusvera
      [ "$program" = minibrowser ] && name=MiniBrowser
      for _ in $(seq 1 "$MEM_RUNS"); do
        result=$(measure_memory "$stage" "$program")
        [ -n "$result" ] || continue
        read -r kb processes detail rows <<<"$result"
        sizes+=("$kb")
      done
      if [ ${#sizes[@]} -eq 0 ]; then
        line+=" $name: the page did not report;"
        continue
      fi
      kb=$(printf '%s\n' "${sizes[@]}" | median)
      [ "$program" = domusvera ] && host_kb=$kb || mini_kb=$kb
      line+=$(awk -v kb="$kb" -v n="$processes" -v p="$name" -v r="${rows#register-}" -v s="$stage" \
        'BEGIN { printf " %s %.1f MB (%d processes%s);", p, kb / 1024, n, s == "register" ? ", " r " rows" : "" }')
      detail_lines+=("  $name, $label: $(tr ',' '\n' <<<"$detail" |
        awk -F: '{ printf "%s%s %.1f MB", (NR > 1 ? ", " : ""), $1, $2 / 1024 }')")
    done
    if [ -n "$host_kb" ] && [ -n "$mini_kb" ]; then
      line+=$(awk -v a="$host_kb" -v b="$mini_kb" 'BEGIN { if (b > 0) printf " ratio domusvera / MiniBrowser %.2f", a / b }')
    fi
    echo "${line%;}"
  done
  printf '%s\n' "${detail_lines[@]}"
}

detail_lines=()
memory_figures
