#!/usr/bin/env bash
# The home screen, the first-play tutorial and the song choice (with its list open) drawn in the
# window in locales of eight scripts. Each label must come out of its own font: the run fails if
# the text renderer reports a glyph a label's font lacks (or one no font has, the missing-glyph
# box), or if a label of a non-Latin locale kept the authored font. The pictures stay in the
# build folder for people to look at.
set -euo pipefail
game="$1"
out="$2"
run_all() {
  # A tap on the song list half a second in opens it, so its rows are drawn too.
  echo "0.5 tap 640 395" > "$out/open-list.txt"
  for lang in ar hi ja ko th ta ru vi; do
    mkdir -p "$out/$lang"
    for scene in home game songChoice; do
      extra=()
      [[ $scene == songChoice ]] && extra=(--script "$out/open-list.txt")
      "$game" --scene "$scene" --lang "$lang" --mute --seconds 1.5 --data-dir "$out/$lang/data" \
        --screenshots "$out/$lang" --trace "$out/$lang/$scene.jsonl" "${extra[@]}" \
        2> "$out/$lang/$scene.log"
    done
  done
}
# One X server for every run: the script calls itself inside it.
if [[ "${QV_INSIDE_XVFB:-}" == 1 ]]; then
  run_all
  exit 0
fi
rm -rf "$out"
mkdir -p "$out"
QV_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$game" "$out"
failed=0
for lang in ar hi ja ko th ta ru vi; do
  for scene in home game songChoice; do
    trace="$out/$lang/$scene.jsonl"
    if [[ ! -s "$out/$lang/$scene.png" ]]; then
      echo "$lang $scene: no picture"; failed=1
    fi
    if grep -h 'glyph' "$trace"; then
      echo "$lang $scene: a label was drawn with glyphs its font lacks"; failed=1
    fi
    if ! grep -q "\"event\":\"locale\",\"system\":\"$lang\",\"selected\":\"$lang\"" "$trace"; then
      echo "$lang $scene: the locale was not selected"; failed=1
    fi
    case $lang in
      ru|vi) want='"authored":true' ;;
      *) want='"authored":false' ;;
    esac
    fonts=$(grep -c '"event":"font"' "$trace" || true)
    kept=$(grep '"event":"font"' "$trace" | grep -c "$want" || true)
    if [[ $fonts -eq 0 || $fonts -ne $kept ]]; then
      echo "$lang $scene: $kept of $fonts labels chose the expected font ($want)"; failed=1
    fi
  done
done
[[ $failed -eq 0 ]] || exit 1
echo "home, tutorial and song choice drawn in 8 scripts without missing glyphs; pictures in $out"
