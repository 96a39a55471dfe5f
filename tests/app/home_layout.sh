#!/usr/bin/env bash
# The home screen fits the window: with a best time of 200 (every medal shown) on a Google Play
# install (every button shown), at 1280 x 720 (16:9), 1024 x 768 (4:3), 2560 x 1080 (a little
# past 21:9), 1280 x 800 (16:10) and 2340 x 1080 (19.5:9), no two buttons' drawn boxes overlap
# and every one lies inside the screen. Leaves a picture of each home screen in the build
# folder, for people to look at.
set -euo pipefail
game="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
sizes=("1280 720" "1024 768" "2560 1080" "1280 800" "2340 1080")
for size in "${sizes[@]}"; do
  read -r w h <<< "$size"
  # From the boot scene, which records the installer; home opens 9 s in.
  cat > "$out/home-${w}x${h}.qvreplay" <<REPLAY
quorvane-replay 1
seed 1
screen $w $h
fps 60
scene boot
installer com.android.vending
language en_US
online 0
pref text bestTime 200
frames 640
REPLAY
done
# Xvfb's screen is larger than every window, so each keeps its size.
xvfb-run -a -s "-screen 0 2600x1200x24" bash -c '
  set -e
  for size in "1280 720" "1024 768" "2560 1080" "1280 800" "2340 1080"; do
    read -r w h <<< "$size"
    "$0" --replay "$1/home-${w}x${h}.qvreplay" --screen "${w}x${h}" --mute \
      --screenshots "$1/shots-${w}x${h}" --dump-scene "$1/home-${w}x${h}.jsonl"
  done' "$game" "$out"

status=0
for size in "${sizes[@]}"; do
  read -r w h <<< "$size"
  dump="$out/home-${w}x${h}.jsonl"
  [[ -s "$out/shots-${w}x${h}/home.png" ]] || { echo "${w}x${h}: no picture of home"; status=1; }
  # Each shown button's box in screen pixels: 7.2 world units are the screen's height.
  jq -r --argjson w "$w" --argjson h "$h" '
    select(.event == "object" and .active and (.components | test("sprite( |$)"))
           and (.components | test("box_collider")))
    | ($h / 7.2) as $ppu
    | [.name, ($w / 2 + (.x - .bounds_w / 2) * $ppu), ($h / 2 + (.y - .bounds_h / 2) * $ppu),
       ($w / 2 + (.x + .bounds_w / 2) * $ppu), ($h / 2 + (.y + .bounds_h / 2) * $ppu)]
    | @tsv' "$dump" > "$out/buttons-${w}x${h}.tsv"
  n=$(wc -l < "$out/buttons-${w}x${h}.tsv")
  # Play, song, leaderboard, website, rate, share and the three medals.
  [[ $n -eq 9 ]] || { echo "${w}x${h}: $n buttons shown, expected 9"; status=1; }
  awk -F'\t' -v W="$w" -v H="$h" -v size="${w}x${h}" '
    { name[NR] = $1; x0[NR] = $2; y0[NR] = $3; x1[NR] = $4; y1[NR] = $5 }
    END {
      bad = 0
      for (i = 1; i <= NR; i++) {
        if (x0[i] < 0 || y0[i] < 0 || x1[i] > W || y1[i] > H) {
          printf "%s: %s leaves the screen (%.0f,%.0f)-(%.0f,%.0f)\n", size, name[i], x0[i], y0[i], x1[i], y1[i]
          bad = 1
        }
        for (j = i + 1; j <= NR; j++)
          if (x0[i] < x1[j] && x0[j] < x1[i] && y0[i] < y1[j] && y0[j] < y1[i]) {
            printf "%s: %s and %s overlap\n", size, name[i], name[j]
            bad = 1
          }
      }
      exit bad
    }' "$out/buttons-${w}x${h}.tsv" || status=1
done
[[ $status -eq 0 ]] && echo "the home screen fits at ${sizes[*]}; pictures in $out"
exit $status
