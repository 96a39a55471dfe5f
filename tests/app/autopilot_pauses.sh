#!/usr/bin/env bash
# The autopilot plays the same game whether or not the app goes to the background now and
# then: time stands still there, and a tap it made in a step the game spent in the background
# would be dropped and its next shot come late. Sixty short pauses, one every 1.37 s, make sure
# some of them fall on a step where it wanted to shoot.
set -euo pipefail
game="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for i in $(seq 0 59); do
  awk -v i="$i" 'BEGIN { t = 20 + i * 1.37; printf "%.2f focus off\n%.2f focus on\n", t, t + 0.4 }'
done > "$tmp/pauses.txt"
run=(--headless --scene game --autoplay --seed 5 --until game_over)
"$game" "${run[@]}" --trace "$tmp/plain.jsonl" 2>/dev/null
"$game" "${run[@]}" --script "$tmp/pauses.txt" --trace "$tmp/paused.jsonl" 2>/dev/null
# The game's own events, without the steps and times they came at.
events='select(.event | IN("spawn", "bullet", "hit", "medal", "game_over")) | del(.frame, .t)'
jq -c "$events" "$tmp/plain.jsonl" > "$tmp/plain.events"
jq -c "$events" "$tmp/paused.jsonl" > "$tmp/paused.events"
if ! grep -q '"game_over"' "$tmp/paused.events" || ! cmp -s "$tmp/plain.events" "$tmp/paused.events"; then
  echo "the paused game is not the game played without pauses:"
  diff "$tmp/plain.events" "$tmp/paused.events" | head -n 6
  exit 1
fi
