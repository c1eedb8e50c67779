#!/usr/bin/env bash
# Builds the program's packages from a CMake build:
#   domusvera_<version>_<arch>.deb            the Debian package (/usr/bin, the web extension in
#                                             /usr/lib/domusvera, desktop entry, icons,
#                                             the domusvera: scheme handler)
#   domusvera-<version>-linux-<machine>.tar.gz the self-contained folder install the updater replaces
# usage: packaging/build.sh [--build DIR] [--binary FILE] [--version X.Y.Z] [--out DIR] [--only deb|folder]
# With DOMUSVERA_SIGN_KEY naming a minisign secret key (no password), each file also gets its
# .minisig signature, the form the update manifest carries.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
BUILD=$ROOT/build
BINARY=""
VERSION=""
OUT=""
ONLY=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --binary) BINARY=$2; shift 2 ;;
    --version) VERSION=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    *) echo "packaging/build.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
BINARY=${BINARY:-$BUILD/bin/domusvera}
OUT=${OUT:-$BUILD/package}
if [ -z "$VERSION" ]; then
  VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt" 2>/dev/null || true)
fi
[ -x "$BINARY" ] || { echo "packaging/build.sh: no program at $BINARY (run make build first)" >&2; exit 1; }
# The web-process extension sits beside the program as ../lib/domusvera/web-extensions/.
EXTENSION=$(dirname "$BINARY")/../lib/domusvera/web-extensions/libdomusvera-webext.so
[ -f "$EXTENSION" ] || { echo "packaging/build.sh: no web extension at $EXTENSION (run make build first)" >&2; exit 1; }
[[ "$VERSION" =~ ^[0-9]+(\.[0-9]+){1,3}$ ]] || { echo "packaging/build.sh: unknown version '$VERSION'" >&2; exit 1; }

PUBLIC=$ROOT/ui/public
ICON_NAME=ro.domusvera.desktop
MACHINE=$(uname -m)
DEB_ARCH=$(dpkg --print-architecture)
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
STAGE=$(mktemp -d /tmp/domusvera-package-XXXXXX)
trap 'rm -rf "$STAGE"' EXIT

# Icons and the desktop entry, laid out under a prefix ($1) with the program at $2.
lay_out_share() {
  local prefix=$1 exec=$2 icon=$3
  install -Dm644 "$PUBLIC/pwa-192.png" "$prefix/share/icons/hicolor/192x192/apps/$ICON_NAME.png"
  install -Dm644 "$PUBLIC/pwa-512.png" "$prefix/share/icons/hicolor/512x512/apps/$ICON_NAME.png"
  install -Dm644 "$PUBLIC/logo-icon.svg" "$prefix/share/icons/hicolor/scalable/apps/$ICON_NAME.svg"
  mkdir -p "$prefix/share/applications"
  sed -e "s#@EXEC@#$exec#" -e "s#@ICON@#$icon#" "$HERE/ro.domusvera.desktop.desktop.in" \
    > "$prefix/share/applications/$ICON_NAME.desktop"
  chmod 644 "$prefix/share/applications/$ICON_NAME.desktop"
}

sign() {
  [ -n "${DOMUSVERA_SIGN_KEY:-}" ] || return 0
  minisign -S -s "$DOMUSVERA_SIGN_KEY" -m "$1" -x "$1.minisig" -t "domusvera $VERSION $(basename "$1")" >/dev/null
}

build_deb() {
  local root=$STAGE/deb
  install -Dm755 "$BINARY" "$root/usr/bin/domusvera"
  strip --strip-debug "$root/usr/bin/domusvera" 2>/dev/null || true
  install -Dm644 "$EXTENSION" "$root/usr/lib/domusvera/web-extensions/libdomusvera-webext.so"
  strip --strip-unneeded "$root/usr/lib/domusvera/web-extensions/libdomusvera-webext.so" 2>/dev/null || true
  lay_out_share "$root/usr" /usr/bin/domusvera "$ICON_NAME"
  # Library dependencies as dpkg-shlibdeps finds them; a fixed list when it cannot run.
  local depends
  depends=$(cd "$STAGE" && mkdir -p debian && printf 'Source: domusvera\n\nPackage: domusvera\nArchitecture: any\n' > debian/control \
    && dpkg-shlibdeps -O "$root/usr/bin/domusvera" "$root/usr/lib/domusvera/web-extensions/libdomusvera-webext.so" 2>/dev/null | sed -n 's/^shlibs:Depends=//p') || true
  depends=${depends:-"libwebkit2gtk-4.1-0, libgtk-3-0, libsoup-3.0-0, libsodium23, libbrotli1"}
  mkdir -p "$root/DEBIAN"
  cat > "$root/DEBIAN/control" <<CONTROL
Package: domusvera
Version: $VERSION
Architecture: $DEB_ARCH
Maintainer: DomusVera <suport@domusvera.ro>
Depends: $depends, desktop-file-utils, xdg-utils
Section: misc
Priority: optional
Homepage: https://app.domusvera.ro
Description: DomusVera pentru desktop
 Administrarea asociației de proprietari: registrul apartamentelor, listele de
 plată, încasările, citirile contoarelor și anunțurile, într-o fereastră.
CONTROL
  local deb=$OUT/domusvera_${VERSION}_${DEB_ARCH}.deb
  dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
  sign "$deb"
  echo "$deb"
}

build_folder() {
  local root=$STAGE/folder/domusvera
  install -Dm755 "$BINARY" "$root/bin/domusvera"
  strip --strip-debug "$root/bin/domusvera" 2>/dev/null || true
  install -Dm644 "$EXTENSION" "$root/lib/domusvera/web-extensions/libdomusvera-webext.so"
  strip --strip-unneeded "$root/lib/domusvera/web-extensions/libdomusvera-webext.so" 2>/dev/null || true
  lay_out_share "$root" "@ROOT@/bin/domusvera" "@ROOT@/share/icons/hicolor/512x512/apps/$ICON_NAME.png"
  printf '%s\nfolder\n' "$VERSION" > "$root/.domusvera-install"
  install -m755 "$HERE/folder-install.sh" "$root/install.sh"
  local tarball=$OUT/domusvera-${VERSION}-linux-${MACHINE}.tar.gz
  tar -C "$STAGE/folder" --owner=0 --group=0 --numeric-owner -czf "$tarball" domusvera
  sign "$tarball"
  echo "$tarball"
}

case "$ONLY" in
  deb) build_deb ;;
  folder) build_folder ;;
  "") build_deb; build_folder ;;
  *) echo "packaging/build.sh: --only takes deb or folder" >&2; exit 2 ;;
esac
