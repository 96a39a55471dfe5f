#!/usr/bin/env bash
# The menu entry and the metadata take the translations of the PO files where they have them,
# stay English where they do not, and still validate.
set -euo pipefail
cmake="$1" script="$2" templates="$3" po_dir="$4"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail=0
merge() {
  "$cmake" -DKIND="$1" -DTEMPLATE="$2" -DOUTPUT="$3" -DPO_FILES="$po_dir/fr.po;$po_dir/ja.po" \
    -DWORK_DIR="$out/work-$1" -P "$script"
}
expect() {
  grep -qF -- "$2" "$1" || { echo "$(basename "$1") lacks: $2"; fail=1; }
}
merge desktop "$templates/desktop.in" "$out/game.desktop"
expect "$out/game.desktop" "Comment[fr]=Survivez aux formes"
expect "$out/game.desktop" "Comment[ja]=図形を生き延びろ"
expect "$out/game.desktop" "GenericName[fr]=Jeu d’arcade de survie"
expect "$out/game.desktop" "Comment=Survive the shapes"
if grep -q "GenericName\[ja\]" "$out/game.desktop"; then
  echo "a text without a Japanese translation got one"
  fail=1
fi
desktop-file-validate "$out/game.desktop" || fail=1

merge xml "$templates/metainfo.xml.in" "$out/game.metainfo.xml"
expect "$out/game.metainfo.xml" '<summary xml:lang="fr">Survivez aux formes'
appstreamcli validate --no-net "$out/game.metainfo.xml" || fail=1

# With no PO files the templates come out as they are.
"$cmake" -DKIND=desktop -DTEMPLATE="$templates/desktop.in" -DOUTPUT="$out/plain.desktop" \
  -DPO_FILES= -DWORK_DIR="$out/work-plain" -P "$script"
cmp -s "$templates/desktop.in" "$out/plain.desktop" || { echo "the plain entry changed"; fail=1; }
exit $fail
