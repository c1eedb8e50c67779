#!/usr/bin/env bash
# Desktop test of the browser sign-in hand-over: with the window open on the sign-in screen, a
# second start with domusvera://auth?token=<a real token from the service> signs the window in
# and opens the dashboard, without a second window.
# usage: tests/desktop/signin.sh <build-dir>; prints ok/FAIL lines and "N passed, M failed".
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder: ${1:-build}"; echo "0 passed, 1 failed"; exit 1; }
. "$HERE/lib.sh"
# Always its own X server: the test counts the windows on the screen.
dv_inner DV_SIGNIN_INNER 150 own-x "$0" "$BUILD"
dv_begin signin-test

dv_start_service
[ -n "$SERVICE" ] || { echo "FAIL the substitute service did not start"; failed=$((failed + 1)); finish; }

token=$(curl -sf -X POST -H 'content-type: application/json' \
  --data '{"email":"demo.admin@domusvera.test","password":"demo1234"}' "$SERVICE/api/v1/auth/login" |
  /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])')
check "the service hands out a token" test -n "$token"
encoded=$(/usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$token")

mkdir -p "$WORK/home" "$WORK/tmp"
export HOME=$WORK/home XDG_DATA_HOME=$WORK/home/data XDG_CACHE_HOME=$WORK/home/cache
export XDG_CONFIG_HOME=$WORK/home/config TMPDIR=$WORK/tmp
export DOMUSVERA_TEST_LOG=$LOG DOMUSVERA_TEST_PROBE=$HERE/signin-probe.js
export DOMUSVERA_API_BASE=$SERVICE/api/v1
"$BUILD/bin/domusvera" > "$WORK/host.out" 2>&1 &
host=$!
pids+=($host)

check "the window starts on the sign-in screen" wait_for_log '"signin":{"path":"/login","stored":false' 60

timeout 20 "$BUILD/bin/domusvera" "domusvera://auth?token=$encoded" > "$WORK/second.out" 2>&1
check "the second start hands the link over and ends" test $? -eq 0
check "the window is signed in on the dashboard" \
  wait_for_log '"signin":{"path":"/dashboard","stored":true,"title":"Acasă"}' 30
check "no second window" test "$(visible_windows)" -eq 1
check "the host is still running" kill -0 "$host"
sleep 1
import -window root "$BUILD/desktop-signin-window.png" 2>/dev/null

finish
