#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine: the native toolchain and
# libraries, the browser and window tools used by the tests, and the interface's npm
# packages. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

DEB_PACKAGES=(
  build-essential cmake pkg-config ninja-build
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libglib2.0-dev libdbus-1-dev
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libsodium-dev libbrotli-dev brotli
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  chromium xvfb xauth x11-utils xdotool imagemagick dbus dbus-x11 at-spi2-core
  desktop-file-utils xdg-utils libnotify-bin poppler-utils minisign
  fonts-dejavu-core dpkg-dev fakeroot hyperfine curl ca-certificates python3-dbus python3-gi
  libwebkit2gtk-4.1-0 python3  # bench/host: MiniBrowser ships in libwebkit2gtk-4.1-0; the memory figures use python3
)

missing=()
for p in "${DEB_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Lipsesc pachetele: ${missing[*]} (rulați ca root sau instalați-le cu apt-get)" >&2
    exit 1
  fi
  echo "Installing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
if [ -f package-lock.json ]; then
  stamp=node_modules/.lock-stamp
  sum=$(sha256sum package-lock.json | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$sum" ]; then
    npm ci --no-audit --no-fund
    echo "$sum" > "$stamp"
  fi
fi
