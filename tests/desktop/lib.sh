# Shared helpers of the desktop test scripts; source it after setting BUILD.
#   dv_inner <VAR> <seconds> own-x|any-x <script> <args...>: unless VAR is set, re-runs the script
#       under its own session bus with a hard time limit, and does not return; on its own X server
#       with own-x (a test that counts windows), otherwise only when there is no DISPLAY.
#   dv_begin <name>: WORK (a fresh folder removed on exit), LOG, the counters and process list.
#   check <description> <command...>  — prints "ok"/"FAIL" and counts (CHECK_PREFIX in front).
#   wait_for <file> <fixed text> [seconds], wait_for_log <fixed text> [seconds]
#   visible_windows, stop_host <pid>, finish (prints "N passed, M failed" and exits).
#   dv_port <output file> <sed expression>: the port a starting server prints (empty after 10 s).
#   dv_start_service: the substitute service with the demo data on a free loopback port; sets
#       SERVICE to its address (empty when it did not start).

dv_inner() {
  local var=$1 seconds=$2 x=$3; shift 3
  [ -n "${!var:-}" ] && return 0
  if [ -n "${DISPLAY:-}" ] && [ "$x" != own-x ]; then
    exec timeout -k 5 "$seconds" dbus-run-session -- env "$var=1" bash "$@"
  fi
  exec timeout -k 5 "$seconds" xvfb-run -a -s "-screen 0 1600x1000x24" \
    dbus-run-session -- env "$var=1" bash "$@"
}

dv_begin() {
  WORK=$(mktemp -d "/tmp/domusvera-$1-XXXXXX")
  LOG=$WORK/host.log
  passed=0
  failed=0
  pids=()
  trap dv_cleanup EXIT
}

dv_cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}

check() {  # check <description> <command...>
  local what="${CHECK_PREFIX:-}$1"; shift
  if "$@"; then echo "ok   $what"; passed=$((passed + 1)); else echo "FAIL $what"; failed=$((failed + 1)); fi
}

wait_for() {  # wait_for <file> <fixed text> [seconds]
  local deadline=$((SECONDS + ${3:-30}))
  while [ $SECONDS -lt $deadline ]; do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}

wait_for_log() { wait_for "$LOG" "$1" "${2:-30}"; }  # wait_for_log <fixed text> [seconds]

visible_windows() { xdotool search --onlyvisible --name '^DomusVera$' 2>/dev/null | wc -l; }

stop_host() {  # stop_host <pid>: asks, then insists after five seconds
  kill "$1" 2>/dev/null
  for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$1" 2>/dev/null
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

dv_port() {
  local port=""
  for _ in $(seq 1 100); do
    port=$(sed -n "$2" "$1" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.1
  done
  echo "$port"
}

dv_start_service() {
  "$BUILD/bin/domusvera-devservice" --listen 127.0.0.1:0 --db :memory: --seed demo --test-helpers > "$WORK/service.out" 2>&1 &
  pids+=($!)
  local port
  port=$(dv_port "$WORK/service.out" 's#^listening on http://127.0.0.1:\([0-9]*\)$#\1#p')
  SERVICE=${port:+http://127.0.0.1:$port}
}
