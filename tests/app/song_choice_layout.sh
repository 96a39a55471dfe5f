#!/usr/bin/env bash
# The song choice fits the window with its list open: at 1280 x 720 (16:9), 1024 x 768 (4:3),
# 2560 x 1080 (a little past 21:9), 1280 x 800 (16:10) and 2340 x 1080 (19.5:9) the back
# arrow, the closed list and the open rows under it lie inside the screen and the arrow
# overlaps neither. Leaves a picture of each in the build folder, for people to look at.
set -euo pipefail
game="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
sizes=("1280 720" "1024 768" "2560 1080" "1280 800" "2340 1080")
for size in "${sizes[@]}"; do
  read -r w h <<< "$size"
  # A tap on the middle of the list (0.35 units above the centre) opens it before the picture
  # is taken, one second in; it stays open to the end, when the scene is dumped.
  tap_y=$(awk -v h="$h" 'BEGIN { printf "%d", h / 2 + 0.35 * h / 7.2 }')
  cat > "$out/song-${w}x${h}.qvreplay" <<REPLAY
quorvane-replay 1
seed 1
screen $w $h
fps 60
scene songChoice
language en_US
online 0
input 20 tap $((w / 2)) $tap_y
frames 90
REPLAY
done
# Xvfb's screen is larger than every window, so each keeps its size.
xvfb-run -a -s "-screen 0 2600x1200x24" bash -c '
  set -e
  for size in "1280 720" "1024 768" "2560 1080" "1280 800" "2340 1080"; do
    read -r w h <<< "$size"
    "$0" --replay "$1/song-${w}x${h}.qvreplay" --screen "${w}x${h}" --mute \
      --screenshots "$1/shots-${w}x${h}" --dump-scene "$1/song-${w}x${h}.jsonl"
  done' "$game" "$out"

status=0
for size in "${sizes[@]}"; do
  read -r w h <<< "$size"
  dump="$out/song-${w}x${h}.jsonl"
  [[ -s "$out/shots-${w}x${h}/songChoice.png" ]] || { echo "${w}x${h}: no picture"; status=1; }
  # Boxes in screen pixels (7.2 world units are the screen's height, y up): the arrow, the
  # closed list and, while it is open, its rows hanging from the list's bottom edge.
  jq -r --argjson w "$w" --argjson h "$h" '
    select(.event == "object" and .active and (.name == "BackArrow" or .name == "SongDropdown"))
    | ($h / 7.2) as $ppu
    | [.name, ($w / 2 + (.x - .bounds_w / 2) * $ppu), ($h / 2 + (.y - .bounds_h / 2) * $ppu),
       ($w / 2 + (.x + .bounds_w / 2) * $ppu), ($h / 2 + (.y + .bounds_h / 2) * $ppu)],
      (select(.name == "SongDropdown")
       | if .expanded then
           ["SongDropdownRows", ($w / 2 + (.x - .bounds_w / 2) * $ppu),
            ($h / 2 + (.y - .bounds_h / 2 - .bounds_h * .rows) * $ppu),
            ($w / 2 + (.x + .bounds_w / 2) * $ppu), ($h / 2 + (.y - .bounds_h / 2) * $ppu)]
         else ["closed"] end)
    | @tsv' "$dump" > "$out/boxes-${w}x${h}.tsv"
  grep -qx closed "$out/boxes-${w}x${h}.tsv" && { echo "${w}x${h}: the list is not open"; status=1; }
  n=$(wc -l < "$out/boxes-${w}x${h}.tsv")
  [[ $n -eq 3 ]] || { echo "${w}x${h}: $n boxes, expected the arrow, the list and its rows"; status=1; }
  awk -F'\t' -v W="$w" -v H="$h" -v size="${w}x${h}" '
    { name[NR] = $1; x0[NR] = $2; y0[NR] = $3; x1[NR] = $4; y1[NR] = $5 }
    END {
      bad = 0
      for (i = 1; i <= NR; i++) {
        if (x0[i] < 0 || y0[i] < 0 || x1[i] > W || y1[i] > H) {
          printf "%s: %s leaves the screen (%.0f,%.0f)-(%.0f,%.0f)\n", size, name[i], x0[i], y0[i], x1[i], y1[i]
          bad = 1
        }
        # The rows hang from the list by design: they share its bottom edge and no more.
        for (j = i + 1; j <= NR; j++)
          if (x0[i] < x1[j] && x0[j] < x1[i] && y0[i] < y1[j] - 0.5 && y0[j] < y1[i] - 0.5) {
            printf "%s: %s and %s overlap\n", size, name[i], name[j]
            bad = 1
          }
      }
      exit bad
    }' "$out/boxes-${w}x${h}.tsv" || status=1
done
[[ $status -eq 0 ]] && echo "the song choice fits at ${sizes[*]}; pictures in $out"
exit $status
