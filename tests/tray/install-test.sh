#!/usr/bin/env bash
# `cmake --install` of a build into a throw-away prefix: the three programs, the launcher entry
# (valid, starting the installed tray app under its window class) and the app's icon in every
# hicolor size.
#   install-test.sh <build folder>
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/qb-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install-test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in QuillbayMenu QuillbayWebHost quillbay-cli; do
  [[ -x "$prefix/Quillbay.app/Contents/MacOS/$program" ]] || fail "$program is not installed"
done

entry="$prefix/share/applications/app.quillbay.mac.desktop"
[[ -f "$entry" ]] || fail "no launcher entry"
desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry"
expected="[Desktop Entry]
Type=Application
Name=Quillbay
Exec=\"$prefix/Quillbay.app/Contents/MacOS/QuillbayMenu\"
Icon=app.quillbay.mac
StartupWMClass=Quillbay
Comment=Tile windows, bind chords to apps and turn sites into web apps
Categories=Utility;"
[[ "$(cat "$entry")" == "$expected" ]] || fail "the entry reads:
$(cat "$entry")"

for side in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${side}x${side}/apps/app.quillbay.mac.png"
  [[ -f "$icon" ]] || fail "no ${side}x${side} icon"
  [[ "$(identify -format '%m %wx%h' "$icon")" == "PNG ${side}x${side}" ]] || fail "$icon is not a ${side}x${side} PNG"
done
echo "install-test: $prefix holds the programs, a valid launcher entry and 8 icon sizes"
