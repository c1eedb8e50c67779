#!/usr/bin/env bash
# Starts the substitute service with demo data on loopback and opens the window against it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
PORT=${DOMUSVERA_PORT:-8787}
DATA_DIR=${XDG_DATA_HOME:-$HOME/.local/share}/domusvera-devservice
mkdir -p "$DATA_DIR"

"$BUILD/bin/domusvera-devservice" --listen "127.0.0.1:$PORT" --db "$DATA_DIR/demo.sqlite" \
  --ui ui/dist --seed demo &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT

for _ in $(seq 1 50); do
  curl -fsS "http://127.0.0.1:$PORT/api/v1/health" >/dev/null 2>&1 && break
  sleep 0.1
done

echo "Serviciul de test rulează la http://127.0.0.1:$PORT (cont: demo.admin@domusvera.test, parola: demo1234)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  DOMUSVERA_API_BASE="http://127.0.0.1:$PORT/api/v1" \
    DOMUSVERA_UPDATE_ENDPOINT="http://127.0.0.1:$PORT/desktop/updates/{{target}}/{{arch}}/{{current_version}}" \
    "$BUILD/bin/domusvera"
else
  echo "Nu există un ecran grafic (DISPLAY nu este setat): deschideți interfața în browser la http://127.0.0.1:$PORT/"
  echo "Apăsați Ctrl+C pentru a opri serviciul."
  wait $service
fi
