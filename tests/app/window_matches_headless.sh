#!/usr/bin/env bash
# The window plays the same game as the headless runner: the same seed, screen and taps give the
# same spawns, bullets, hits and end, step for step. Also leaves a picture of each scene the run
# passes through in the build folder, for people to look at.
set -euo pipefail
game="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out/screenshots"
cat > "$out/taps.txt" <<'TAPS'
1 tap 640 182
2 tap 900 500
2.4 tap 300 200
3 tap 1000 150
3.5 tap 200 600
4 tap 640 650
5 tap 1200 360
6 tap 80 360
TAPS
common=(--scene game --seed 5 --script "$out/taps.txt" --seconds 9 --mute)
"$game" --headless --screen 1280x720 "${common[@]}" --trace "$out/headless.jsonl"
# Xvfb's screen is larger than the window, so the window keeps its 1280 x 720 size.
xvfb-run -a -s "-screen 0 1920x1080x24" "$game" "${common[@]}" --trace "$out/window.jsonl" \
  --data-dir "$out/data" --screenshots "$out/screenshots"
# Whether a new best reached a disk is the run's own: the window has a data folder, headless none.
pick() {
  grep -E '"event":"(spawn|bullet|hit|tap|game_over|medal|tutorial_tap)"' "$1" |
    sed -e 's/,"saved":[a-z]*//'
}
if ! diff <(pick "$out/headless.jsonl") <(pick "$out/window.jsonl") > "$out/diff.txt"; then
  echo "the window's game differs from the headless one:"
  head -20 "$out/diff.txt"
  exit 1
fi
n=$(pick "$out/headless.jsonl" | wc -l)
[[ $n -gt 20 ]] || { echo "too few events ($n) to compare"; exit 1; }
[[ -s "$out/screenshots/game.png" ]] || { echo "no picture of the game scene"; exit 1; }
grep -qx "seed 5" "$out/data/replays/last.qvreplay" || { echo "the recording lost --seed 5"; exit 1; }

# Without --seed each launch of the window plays a game of its own, and its recording keeps the
# seed: played again headless, it is the same game.
seeds=()
for run in 1 2; do
  xvfb-run -a -s "-screen 0 1920x1080x24" "$game" --scene game --script "$out/taps.txt" \
    --seconds 3 --mute --data-dir "$out/fresh$run" --trace "$out/fresh$run.jsonl"
  seeds+=("$(grep '^seed ' "$out/fresh$run/replays/last.qvreplay")")
done
[[ "${seeds[0]}" != "${seeds[1]}" ]] || { echo "two launches played the same ${seeds[0]}"; exit 1; }
"$game" --headless --replay "$out/fresh1/replays/last.qvreplay" --trace "$out/fresh1-replay.jsonl"
spawns() { grep '"event":"spawn"' "$1"; }
if ! diff <(spawns "$out/fresh1.jsonl") <(spawns "$out/fresh1-replay.jsonl") > "$out/diff.txt" ||
  [[ ! -s "$out/fresh1.jsonl" ]] || ! grep -q '"event":"spawn"' "$out/fresh1.jsonl"; then
  echo "the replay of a window game with a fresh ${seeds[0]} is another game:"
  head -20 "$out/diff.txt"
  exit 1
fi
echo "same $n game events in the window and headless; pictures in $out/screenshots"
