#!/usr/bin/env bash
# A first launch played headless with taps: boot, home, the song button, the list opened and
# "Spontaneous Crash" chosen, back home, play, the tutorial tap; the game plays that song.
set -euo pipefail
game="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out"
# Screen points of a 1920 x 1080 screen (150 pixels a unit, origin bottom-left).
cat > "$out/taps.txt" <<'TAPS'
10 tap 607 202
11 tap 960 592
11.5 tap 960 112
12 tap 330 952
13 tap 960 232
14 tap 960 247
TAPS
"$game" --headless --lang es --data-dir "$out/data" --script "$out/taps.txt" --seconds 15 \
  --trace "$out/trace.jsonl"
t="$out/trace.jsonl"
expect() { grep -q "$1" "$t" || { echo "missing in the trace: $1"; exit 1; }; }
expect '"event":"scene_loaded","name":"songChoice"'
expect '"event":"pref","key":"song","value":3'
# The choice clicks: the list's start routine has finished by then (11.5 s is frame 690).
expect '"frame":690,"t":11.5,"event":"sound","clip":"buttonClick","action":"start"'
expect '"event":"sound","clip":"Spontaneous Crash","action":"start"'
if grep -q '"event":"sound","clip":"Jungle Storm"' "$t"; then echo "the default song played"; exit 1; fi
echo "the chosen song plays in the next game"
