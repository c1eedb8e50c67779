#!/usr/bin/env bash
# Desktop test of notifications: notification/notify reaches the session bus's notification
# service (a stand-in that records the call), texts stay texts, and the badge count goes out as
# the launcher-entry signal with out-of-range values refused.
# usage: tests/desktop/notify.sh <build-dir>; prints ok/FAIL lines and "N passed, M failed".
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder: ${1:-build}"; echo "0 passed, 1 failed"; exit 1; }
. "$HERE/lib.sh"
dv_inner DV_NOTIFY_INNER 120 any-x "$0" "$BUILD"
dv_begin notify-test
CALLS=$WORK/calls.jsonl

/usr/bin/python3 "$HERE/notify_service.py" "$CALLS" > "$WORK/service.out" 2>&1 &
pids+=($!)
check "the stand-in notification service is on the bus" wait_for "$CALLS" '"ready": true' 15

mkdir -p "$WORK/home" "$WORK/tmp"
export HOME=$WORK/home XDG_DATA_HOME=$WORK/home/data XDG_CACHE_HOME=$WORK/home/cache
export XDG_CONFIG_HOME=$WORK/home/config TMPDIR=$WORK/tmp
export DOMUSVERA_TEST_LOG=$LOG DOMUSVERA_TEST_PROBE=$HERE/notify-probe.js
export DOMUSVERA_API_BASE=http://127.0.0.1:9/api/v1
"$BUILD/bin/domusvera" > "$WORK/host.out" 2>&1 &
pids+=($!)

check "the probe's calls were answered" wait_for "$LOG" '"notifications":' 60
results=$(grep -F '"notifications":' "$LOG")
has() { grep -qF -- "$1" <<<"$results"; }
check "permission is granted while a notification service runs" has '"permission":{"status":200,"body":"\"granted\""}'
check "request_permission answers the same" has '"requested":{"status":200,"body":"\"granted\""}'
check "notify answers the service's id" has '"notify":{"status":200,"body":"{\"id\":1}"}'
check "notify without a title is refused" has '"noTitle":{"status":400,"body":"Argument invalid: „title” trebuie să fie un text."}'
check "the service received the notification" \
  wait_for "$CALLS" '"summary": "Factură nouă", "body": "Lista &lt;b&gt;martie&lt;/b&gt; &amp; restanțe"' 10
check "it names the application and its desktop entry" \
  grep -qF '"app_name": "DomusVera", "app_icon": "ro.domusvera.desktop"' "$CALLS"
check "a click on the notification is offered (the default action)" grep -qF '"actions": ["default", "Deschide"]' "$CALLS"
check "clicking it brings the window forward" wait_for "$LOG" "notification activated 1" 10
check "another program's notification click is ignored" bash -c "! grep -q 'notification activated 999' '$LOG'"
check "exactly one notification reached the service" test "$(grep -c '"notify"' "$CALLS")" -eq 1
check "the badge count 12 is accepted" has '"badge":{"status":200,"body":"null"}'
check "the badge signal carries 12 for the desktop entry" \
  wait_for "$CALLS" '{"badge": {"app_uri": "application://ro.domusvera.desktop.desktop", "count": 12, "visible": true}}' 10
check "100000 and -1 are refused" \
  bash -c "grep -qF '\"badgeTooBig\":{\"status\":400' <<<'$results' && grep -qF '\"badgeNegative\":{\"status\":400' <<<'$results'"
check "null clears the badge" wait_for "$CALLS" '"count": 0, "visible": false' 10
check "only the two valid badge values went out" test "$(grep -c '"badge"' "$CALLS")" -eq 2

finish
