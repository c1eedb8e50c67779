#!/usr/bin/env bash
# Desktop test of the browser sign-in hand-over: with the window open on the sign-in screen, a
# second start with domusvera://auth?token=<a real token from the service> signs the window in
# and opens the dashboard, without a second window. Then the same while the window's first load
# is held back (the hand-over arrives before the page exists), and a link that starts the
# program. Each link reaches the interface exactly once: one event, one GET /me.
# usage: tests/desktop/signin.sh <build-dir>; prints ok/FAIL lines and "N passed, M failed".
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder: ${1:-build}"; echo "0 passed, 1 failed"; exit 1; }
. "$HERE/lib.sh"
# Always its own X server: the test counts the windows on the screen.
dv_inner DV_SIGNIN_INNER 240 own-x "$0" "$BUILD"
dv_begin signin-test

dv_start_service
[ -n "$SERVICE" ] || { echo "FAIL the substitute service did not start"; failed=$((failed + 1)); finish; }

new_link() {  # a fresh sign-in token from the service, as a domusvera: link (empty on failure)
  local token
  token=$(curl -sf -X POST -H 'content-type: application/json' \
    --data '{"email":"demo.admin@domusvera.test","password":"demo1234"}' "$SERVICE/api/v1/auth/login" |
    /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])') || return 0
  [ -n "$token" ] && /usr/bin/python3 -c \
    'import sys, urllib.parse; print("domusvera://auth?token=" + urllib.parse.quote(sys.argv[1], safe=""))' "$token"
}
fresh_host() {  # fresh_host <name> [arguments...]: a host with its own empty profile and log
  local name=$1; shift
  mkdir -p "$WORK/$name/home" "$WORK/$name/tmp"
  LOG=$WORK/$name/host.log
  HOME=$WORK/$name/home XDG_DATA_HOME=$WORK/$name/home/data XDG_CACHE_HOME=$WORK/$name/home/cache \
    XDG_CONFIG_HOME=$WORK/$name/home/config TMPDIR=$WORK/$name/tmp DOMUSVERA_TEST_LOG=$LOG \
    "$BUILD/bin/domusvera" "$@" > "$WORK/$name/host.out" 2>&1 &
  host=$!
  pids+=($host)
}
hand_over() {  # hand_over <name> <link>: a second start beside the running host, as fresh_host's
  HOME=$WORK/$1/home XDG_DATA_HOME=$WORK/$1/home/data XDG_CACHE_HOME=$WORK/$1/home/cache \
    XDG_CONFIG_HOME=$WORK/$1/home/config TMPDIR=$WORK/$1/tmp DOMUSVERA_TEST_LOG=$LOG \
    timeout 20 "$BUILD/bin/domusvera" "$2" > "$WORK/$1/second.out" 2>&1
}
delivered() { grep -c ' event-delivered domusvera://auth ' "$LOG"; }
signed_in_once() {  # the page heard one sign-in event and sent one GET /me, settled for 2 s
  sleep 2
  [ "$(delivered)" -eq 1 ] && grep -F '"heard":' "$LOG" | tail -n1 | grep -qF '"heard":{"auth":1,"me":1}'
}
line_of() { grep -nF -m1 -- "$1" "$LOG" | cut -d: -f1; }
handed_over_before_load() {
  local over load
  over=$(line_of ' hand-over 1')
  load=$(line_of ' load-start-document')
  [ -n "$over" ] && { [ -z "$load" ] || [ "$over" -lt "$load" ]; }
}
repeat_not_delivered() { sleep 2; [ "$(grep -c ' hand-over 1' "$LOG")" -eq 2 ] && [ "$(delivered)" -eq 1 ]; }

export DOMUSVERA_TEST_PROBE=$HERE/signin-probe.js DOMUSVERA_API_BASE=$SERVICE/api/v1

# 1. The window is on the sign-in screen when the link comes.
link=$(new_link)
check "the service hands out a token" test -n "$link"
fresh_host loaded

check "the window starts on the sign-in screen" wait_for_log '"signin":{"path":"/login","stored":false' 60

hand_over loaded "$link"
check "the second start hands the link over and ends" test $? -eq 0
check "the window is signed in on the dashboard" \
  wait_for_log '"signin":{"path":"/dashboard","stored":true,"title":"Acasă"}' 30
check "no second window" test "$(visible_windows)" -eq 1
check "the host is still running" kill -0 "$host"
check "one sign-in event and one GET /me for the link" signed_in_once
import -window root "$BUILD/desktop-signin-window.png" 2>/dev/null
stop_host "$host"

# 2. The link comes while the window's first load is held back, as on a loaded machine.
CHECK_PREFIX="during the load: "
link=$(new_link)
DOMUSVERA_TEST_FIRST_LOAD_DELAY_MS=6000 fresh_host loading
check "the window is open" wait_for_log "window-created" 30
hand_over loading "$link"
check "the second start hands the link over and ends" test $? -eq 0
check "the hand-over came before the page began to load" handed_over_before_load
check "the window is signed in on the dashboard" \
  wait_for_log '"signin":{"path":"/dashboard","stored":true,"title":"Acasă"}' 40
check "one sign-in event and one GET /me for the link" signed_in_once
hand_over loading "$link"
check "the same link again ends its second start" test $? -eq 0
check "the same link again is not delivered again" repeat_not_delivered
check "no second window" test "$(visible_windows)" -eq 1
stop_host "$host"

# 3. A link that starts the program.
CHECK_PREFIX="started with a link: "
link=$(new_link)
fresh_host starting "$link"
check "the window is signed in on the dashboard" \
  wait_for_log '"signin":{"path":"/dashboard","stored":true,"title":"Acasă"}' 60
check "one sign-in event and one GET /me for the link" signed_in_once
stop_host "$host"
CHECK_PREFIX=""

finish
