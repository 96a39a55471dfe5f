#!/usr/bin/env bash
# `cmake --install` lays the game out under any prefix: the programs, the menu entry, every icon
# size, the metadata and the manual; the installed game runs from there and `man` finds it.
set -euo pipefail
cmake="$1" build="$2" id="$3" with_server="$4"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix/game" > "$prefix/install.log"
fail=0
need() { [[ -s "$prefix/game/$1" ]] || { echo "not installed: $1"; fail=1; }; }
need bin/quorvane
if [[ "$with_server" == 1 ]]; then need bin/quorvane-server; fi
need "share/applications/$id.desktop"
need "share/metainfo/$id.metainfo.xml"
need "share/icons/hicolor/scalable/apps/$id.svg"
for size in 16 22 24 32 48 64 128 256 512; do
  png="share/icons/hicolor/${size}x${size}/apps/$id.png"
  need "$png"
  # Each PNG is really drawn at its size (the width is at bytes 16-19 of the header).
  width=$(od -An -tu1 -j16 -N4 "$prefix/game/$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [[ "$width" == "$size" ]] || { echo "$png is $width px wide"; fail=1; }
done
need share/quorvane/icons/icon_large.png
need share/quorvane/locale/fr/LC_MESSAGES/quorvane.mo
# Nothing of the build's own bookkeeping comes along, not even as an empty folder.
empty=$(cd "$prefix/game" && find . -type d -empty)
[[ -z "$empty" ]] || { echo "empty folders installed: $empty"; fail=1; }
need share/man/man6/quorvane.6.gz
entry="$prefix/game/share/applications/$id.desktop"
grep -q "^Icon=$id$" "$entry" || { echo "the menu entry names another icon"; fail=1; }
# The menu starts the game by its full path: the prefix's bin folder need not be on PATH.
grep -q "^Exec=$prefix/game/bin/quorvane$" "$entry" || { echo "Exec: $(grep ^Exec "$entry")"; fail=1; }
desktop-file-validate "$entry" || fail=1
MANPATH="$prefix/game/share/man" man -w quorvane > /dev/null || { echo "man finds no page"; fail=1; }
# The build's own RPATH is gone: the installed game runs on the system's libraries only.
if readelf -d "$prefix/game/bin/quorvane" | grep -qE 'RPATH|RUNPATH'; then
  echo "the installed binary keeps a library path"
  fail=1
fi
(cd / && "$prefix/game/bin/quorvane" --headless --frames 60 --data-dir "$prefix/data") || {
  echo "the installed game did not run"
  fail=1
}
exit $fail
