#!/usr/bin/env bash
# Desktop test: the real host under Xvfb and a private session bus.
# usage: tests/desktop/run.sh <build-dir>
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder: ${1:-build}"; echo "0 passed, 1 failed"; exit 1; }

. "$HERE/lib.sh"
# Everything below runs inside its own X server and session bus, with a hard time limit.
dv_inner DV_DESKTOP_INNER 480 own-x "$0" "$BUILD"

BIN=$BUILD/bin/domusvera
SERVER=$BUILD/bin/domusvera-test-server
dv_begin desktop
for f in "$BIN" "$SERVER"; do
  [ -x "$f" ] || { echo "FAIL missing $f"; failed=$((failed + 1)); finish; }
done

# A page of another origin, on loopback so the navigation policy lets it load in a frame.
mkdir -p "$WORK/foreign" "$WORK/home" "$WORK/tmp"
echo '<!doctype html><title>foreign</title><p>foreign</p>' > "$WORK/foreign/foreign.html"
"$SERVER" "$WORK/foreign" > "$WORK/server.out" 2>&1 &
pids+=($!)
port=$(dv_port "$WORK/server.out" 's/^listening \([0-9]*\)$/\1/p')
sed "s#__FOREIGN__#http://127.0.0.1:$port/foreign.html#" "$HERE/probe.js" > "$WORK/probe.js"

export HOME=$WORK/home XDG_DATA_HOME=$WORK/home/data XDG_CACHE_HOME=$WORK/home/cache
export XDG_CONFIG_HOME=$WORK/home/config TMPDIR=$WORK/tmp
export DOMUSVERA_TEST_LOG=$LOG DOMUSVERA_TEST_PROBE=$WORK/probe.js
export DOMUSVERA_API_BASE=http://127.0.0.1:9/api/v1

"$BIN" > "$WORK/host.out" 2>&1 &
host=$!
pids+=($host)

check "the start document loads" wait_for_log "load-finished dvapp://localhost/index.html" 60
deadline=$((SECONDS + 20))
while [ "$(visible_windows)" -lt 1 ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
check "one window titled DomusVera" test "$(visible_windows)" -eq 1

check "the page's commands answered" wait_for_log '"commands":' 30
commands=$(grep -F '"commands":' "$LOG")
has() { grep -qF -- "$1" <<<"$commands"; }
check "set_payment_embed round-trips (200, null)" has '"embed":{"status":200,"body":"null"}'
check "an unknown command is refused with 404" has '"unknown":{"status":404,"body":"Comandă necunoscută: no_such_command (command not found)"}'
check "open_bytes refuses .docx" has '"docx":{"status":400,"body":"Tip de fișier nepermis."}'
check "open_bytes writes and opens an allowed file" has '"open":{"status":200,"body":"null"}'
check "the file lands in domusvera-pdf under the cleaned name" \
  test "$(cat "$WORK/tmp/domusvera-pdf/Lista 03_2025.txt" 2>/dev/null)" = "Listă de plată"
check "the opener is asked for that file" grep -qF "open file://$WORK/tmp/domusvera-pdf/Lista%2003_2025.txt" "$LOG"
check "nothing written for the refused .docx" test ! -e "$WORK/tmp/domusvera-pdf/raport.docx"
check "the start page can stage a document from its own process" has '"stageable":true'
check "open_bytes opens a staged document" has '"staged":{"status":200,"body":"null"}'
check "the staged document lands in domusvera-pdf under its name" \
  test "$(cat "$WORK/tmp/domusvera-pdf/Pregătit.txt" 2>/dev/null)" = "Document pregătit"
check "nothing is left staged" test -z "$(ls -A "$WORK/tmp/domusvera-staging" 2>/dev/null)"
check "the push plugin answers as on the desktop" has '"push":{"status":200,"body":"{\"available\":false,\"permission\":\"unsupported\",\"provider\":null}"}'
check "the user agent carries the host tag" has 'DomusVeraDesktop/1.0.8'

check "a frame of another origin has no staging function" wait_for_log '"foreignStage":"undefined"' 15
check "a command from a foreign origin is refused" wait_for_log "ipc http://127.0.0.1:$port open_bytes 403" 15
check "the foreign call wrote nothing" \
  test ! -e "$WORK/tmp/domusvera-pdf/document.pdf" -a ! -e "$WORK/tmp/domusvera-pdf/foreign.pdf"

check "a reload at /admin/apartments serves the start document" wait_for_log "asset /admin/apartments -> /index.html" 20
check "the reloaded page is the interface" wait_for_log '"reloaded":"/admin/apartments","title":"DomusVera","root":true' 20

timeout 20 "$BIN" 'domusvera://auth?token=abc%20def' > "$WORK/second.out" 2>&1
check "a second start with a link hands over and ends" test $? -eq 0
check "the interface receives domusvera://auth with \"abc def\"" \
  wait_for_log '"event":{"event":"domusvera://auth","payload":"abc def"}' 15
check "no second window after the link" test "$(visible_windows)" -eq 1

timeout 20 "$BIN" > "$WORK/third.out" 2>&1
check "a second start without arguments ends" test $? -eq 0
check "the running instance got the empty hand-over" wait_for_log "hand-over 0" 10
sleep 1
check "still one window" test "$(visible_windows)" -eq 1
check "the host is still running" kill -0 "$host"
check "nothing on standard error but the engine's own" \
  bash -c "! grep -q 'eroare la pornirea' '$WORK/host.out'"

# The sign-in, updater and notification tests start their own hosts, each on its own session bus.
for extra in "signin.sh" "update.sh interface" "update.sh commands" "notify.sh"; do
  read -r script driver <<<"$extra"
  result=$(bash "$HERE/$script" "$BUILD" $driver 2>/dev/null)
  grep -E '^(ok|FAIL|skip) ' <<<"$result"
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' <<<"$result" | tail -n1)
  if [ -z "$summary" ]; then echo "FAIL $extra ended without a summary"; failed=$((failed + 1)); continue; fi
  passed=$((passed + ${summary%% *}))
  rest=${summary#*, }
  failed=$((failed + ${rest%% *}))
done

cp "$LOG" "$BUILD/desktop-test-host.log" 2>/dev/null
shot=$BUILD/desktop-test-window.png
import -window root "$shot" 2>/dev/null && echo "screenshot: $shot"

finish
