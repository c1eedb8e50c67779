#!/usr/bin/env bash
# Registers a folder install of DomusVera with the desktop of the current user: the desktop
# entry (with this folder's absolute paths) and the domusvera: scheme handler. Run it once after
# unpacking; updates replace the folder in place and need nothing more.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
APPS=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$APPS"
sed "s#@ROOT@#$ROOT#g" "$ROOT/share/applications/ro.domusvera.desktop.desktop" > "$APPS/ro.domusvera.desktop.desktop"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$APPS" || true
command -v xdg-mime >/dev/null && xdg-mime default ro.domusvera.desktop.desktop x-scheme-handler/domusvera || true
echo "DomusVera este instalat în $ROOT"
