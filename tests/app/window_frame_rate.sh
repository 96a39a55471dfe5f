#!/usr/bin/env bash
# The boot scene's target frame rate of 60 paces what the window shows, while the steps keep
# their own rate: at 120 steps a second the window shows at most 60 frames a second.
set -euo pipefail
game="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1920x1080x24" "$game" --scene boot --fps 120 --seconds 3 --mute \
  --screen 1280x720 --data-dir "$out/data" --trace "$out/trace.jsonl"
line=$(grep -o 'showed [0-9]* frames in [0-9.]* s for [0-9]* steps (target frame rate [-0-9]*)' \
  "$out/trace.jsonl" || true)
[[ -n "$line" ]] || { echo "the window did not say how many frames it showed"; exit 1; }
read -r shown seconds steps rate < <(sed -E \
  's/showed ([0-9]+) frames in ([0-9.]+) s for ([0-9]+) steps \(target frame rate (-?[0-9]+)\)/\1 \2 \3 \4/' \
  <<< "$line")
echo "$line"
[[ $rate -eq 60 ]] || { echo "the boot scene asked for $rate frames a second, not 60"; exit 1; }
[[ $steps -eq 360 ]] || { echo "$steps steps, not 3 s at 120 a second"; exit 1; }
awk -v n="$shown" -v s="$seconds" 'BEGIN { exit !(n <= 60 * s + 2) }' ||
  { echo "showed $shown frames in $seconds s: more than 60 a second"; exit 1; }
# A machine that keeps up shows about 180, every other step; a slow one (a sanitizer build on a
# software renderer) fewer, but it still draws.
[[ $shown -ge 30 ]] || { echo "showed only $shown frames"; exit 1; }
