#!/usr/bin/env bash
# Gzip size of the interface code the sign-in route needs (target ≤ 150 KB).
# Reuses ui/dist when it exists; pass --build (or have no ui/dist) to build first.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "${1:-}" = "--build" ] || [ ! -f ui/dist/index.html ]; then
  npx vite build >/dev/null
fi
node bench/ui-size/measure.mjs "$PWD/ui/dist"
