#!/usr/bin/env bash
# Desktop test of the updater: a folder install of this build (1.0.8) finds a required 1.0.9 at
# the substitute service, refuses a tampered package (nothing changes), then installs the
# correctly signed one and restarts into it. Runs under Xvfb and its own session bus.
# The driver is either the interface itself (signed in as the demo administrator, its required-
# update dialog pressed by a probe) or a probe calling the updater commands directly.
# usage: tests/desktop/update.sh <build-dir> [interface|commands]; prints ok/FAIL lines and
# "N passed, M failed".
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "no build folder: ${1:-build}"; echo "0 passed, 1 failed"; exit 1; }
DRIVER=${2:-interface}
case "$DRIVER" in
  interface) PROBE=$HERE/update-ui-probe.js ;;
  commands) PROBE=$HERE/update-probe.js ;;
  *) echo "unknown driver: $DRIVER"; echo "0 passed, 1 failed"; exit 1 ;;
esac
. "$HERE/lib.sh"
dv_inner DV_UPDATE_INNER 240 any-x "$0" "$BUILD" "$DRIVER"
dv_begin update-test
CHECK_PREFIX="[$DRIVER] "
tree_sum() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum); }

KEY=$BUILD/update-keys/update.key
for f in "$BUILD/bin/domusvera" "$BUILD/bin/domusvera-next-release" "$BUILD/bin/domusvera-devservice"; do
  [ -x "$f" ] || { echo "FAIL missing $f"; failed=$((failed + 1)); finish; }
done
if [ ! -f "$KEY" ]; then
  echo "skip the updater test: this build carries a release key (no test key pair in $BUILD/update-keys)"
  finish
fi
NEXT=$(sed -n 's/^DOMUSVERA_TEST_NEXT_VERSION:.*=//p' "$BUILD/CMakeCache.txt")
NEXT=${NEXT:-1.0.9}

# The substitute service.
dv_start_service
check "the substitute service starts" test -n "$SERVICE"

# A folder install of this build, and the next release's archive signed with the build's test key.
"$ROOT/packaging/build.sh" --build "$BUILD" --version 1.0.8 --only folder --out "$WORK/old" > /dev/null
DOMUSVERA_SIGN_KEY=$KEY "$ROOT/packaging/build.sh" --build "$BUILD" --binary "$BUILD/bin/domusvera-next-release" \
  --version "$NEXT" --only folder --out "$WORK/new" > /dev/null
PACKAGE=$(ls "$WORK"/new/*.tar.gz)
mkdir -p "$WORK/opt"
tar -xzf "$WORK"/old/*.tar.gz -C "$WORK/opt"
INSTALL=$WORK/opt/domusvera
check "the folder install and the signed next release are built" test -x "$INSTALL/bin/domusvera" -a -f "$PACKAGE.minisig"

publish() {  # publish <package file> <signature file>
  curl -sf -X PUT -H "content-type: application/octet-stream" --data-binary @"$1" "$SERVICE/__test/updates/packages/domusvera-$NEXT.tar.gz" > /dev/null &&
  python3 - "$2" "$NEXT" <<'PY' | curl -sf -X POST -H 'content-type: application/json' --data-binary @- "$SERVICE/__test/updates/release" > /dev/null
import json, sys
print(json.dumps({"version": sys.argv[2], "notes": "  Reparații și îmbunătățiri  ", "required": True,
                  "package": f"domusvera-{sys.argv[2]}.tar.gz", "signature": open(sys.argv[1]).read()}))
PY
}

mkdir -p "$WORK/home" "$WORK/tmp"
export HOME=$WORK/home XDG_DATA_HOME=$WORK/home/data XDG_CACHE_HOME=$WORK/home/cache
export XDG_CONFIG_HOME=$WORK/home/config TMPDIR=$WORK/tmp
export DOMUSVERA_TEST_LOG=$LOG DOMUSVERA_TEST_PROBE=$PROBE
export DOMUSVERA_API_BASE=$SERVICE/api/v1
export DOMUSVERA_UPDATE_ENDPOINT="$SERVICE/desktop/updates/{{target}}/{{arch}}/{{current_version}}"

# 1. A tampered package: one byte changed after signing. Refused; the folder stays as it was.
python3 - "$PACKAGE" "$WORK/tampered.tar.gz" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 2] ^= 0x01
open(sys.argv[2], "wb").write(bytes(data))
PY
check "a release with a tampered package is published" publish "$WORK/tampered.tar.gz" "$PACKAGE.minisig"
before=$(tree_sum "$INSTALL")
"$INSTALL/bin/domusvera" > "$WORK/host1.out" 2>&1 &
host=$!
pids+=($host)
if [ "$DRIVER" = interface ]; then
  check "the window shows the required update" wait_for_log '"dialog":"Actualizare obligatorie' 90
  check "the dialog offers $NEXT" grep -qF "Instalează versiunea $NEXT ca să continui" "$LOG"
  check "its install button was pressed" wait_for_log '"clicked":true' 10
else
  check "the folder install's check finds the required $NEXT" wait_for_log '\"version\":\"'"$NEXT"'\"' 60
  check "the manifest says the update is required" grep -qF '\"required\":true' "$LOG"
fi
check "the tampered download is refused with the signature message" \
  wait_for_log 'updater failed signature: semnătura nu se potrivește cu pachetul descărcat.' 60
if [ "$DRIVER" = interface ]; then
  check "the dialog shows the signature message" \
    wait_for_log 'Semnătură invalidă: actualizarea nu a fost instalată, aplicația rămâne neschimbată.' 15
else
  check "the interface is told why (status 500, signature: …)" \
    wait_for_log '"install":{"status":500,"body":"signature: semnătura nu se potrivește' 10
  check "the download announced its size and reported progress before verification" \
    grep -qE '"progress":\{"started":[1-9][0-9]*,"received":[1-9][0-9]*,"finished":true\}' "$LOG"
fi
check "the folder install is unchanged" test "$(tree_sum "$INSTALL")" = "$before"
check "nothing is left beside the folder" test "$(ls -A "$WORK/opt")" = "domusvera"
check "no restart after the refusal" bash -c "! grep -q '^[0-9]* restart ' '$LOG'"
stop_host "$host"
cp "$LOG" "$BUILD/desktop-update-$DRIVER-tampered.log" 2>/dev/null

# 2. The correctly signed package: installed into the folder, then the program restarts into it.
check "the signed release is published" publish "$PACKAGE" "$PACKAGE.minisig"
: > "$LOG"
"$INSTALL/bin/domusvera" > "$WORK/host2.out" 2>&1 &
host=$!
pids+=($host)
check "the signed package is installed" wait_for_log "updater installed $NEXT" 90
check "progress events reached the interface (Started, Progress, Finished)" \
  bash -c "grep -q 'event updater://progress .*\"event\":\"Started\"' '$LOG' && grep -q '\"event\":\"Progress\"' '$LOG' && grep -q '\"event\":\"Finished\"' '$LOG'"
check "the folder now holds $NEXT" test "$(head -n1 "$INSTALL/.domusvera-install")" = "$NEXT"
check "the folder's program is the $NEXT build" cmp -s "$INSTALL/bin/domusvera" <(tar -xzOf "$PACKAGE" domusvera/bin/domusvera)
check "the program restarts from the folder" wait_for_log "restart $INSTALL/bin/domusvera" 20
if [ "$DRIVER" = interface ]; then
  check "the restarted window runs $NEXT" wait_for_log "{\"ui\":{\"version\":\"$NEXT\",\"ready\":true}}" 60
else
  check "the restarted window runs $NEXT" wait_for_log "{\"update\":{\"version\":\"$NEXT\",\"check\":{\"status\":200,\"body\":\"null\"}}}" 60
fi
check "the restarted program is the same single instance" test "$(grep -c ' window-created' "$LOG")" -eq 2
sleep 1
check "one window on the screen after the restart" \
  test "$(xdotool search --all --onlyvisible --pid "$host" --name '^DomusVera$' 2>/dev/null | wc -l)" -eq 1
check "no staging folder left" test "$(ls -A "$WORK/opt")" = "domusvera"
stop_host "$host"
cp "$LOG" "$BUILD/desktop-update-$DRIVER-signed.log" 2>/dev/null
finish
