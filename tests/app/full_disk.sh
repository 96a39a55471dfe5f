#!/usr/bin/env bash
# A disk that fills up during a game: the new best is kept in memory (home shows it, it is still
# submitted), one line says the preferences will not be kept, and the trace's game_over says it
# is the new best ("stored") that did not reach the disk ("saved"). The disk is a small tmpfs,
# which only root can mount; elsewhere the test is skipped (the stores' own test covers the
# logic with a disk that fails on demand).
set -uo pipefail
game="$1"
skip() {
  echo "skipped: $*"
  exit 77
}
[[ $(id -u) -eq 0 ]] || skip "mounting a small full disk needs root"
command -v xvfb-run >/dev/null || skip "no xvfb-run for the window"
tmp="$(mktemp -d)"
disk="$tmp/disk"
mkdir "$disk"
window=""
cleanup() {
  [[ -n "$window" ]] && kill "$window" 2>/dev/null && wait "$window" 2>/dev/null
  mountpoint -q "$disk" && umount "$disk"
  rm -rf "$tmp"
}
trap cleanup EXIT
mount -t tmpfs -o size=4m tmpfs "$disk" 2>/dev/null || skip "cannot mount a tmpfs here"
fail=0
say() {
  echo "$*"
  fail=1
}
# The tutorial's tap at 1280 x 720; a shape then reaches the dot some 5 s later, and home opens
# after the game over: 10 s leave a loaded machine's window the time to show it.
echo "1 tap 640 182" >"$tmp/tutorial-tap.txt"
common=(--scene game --screen 1280x720 --script "$tmp/tutorial-tap.txt" --seconds 10)

# With room on the disk the best is saved.
"$game" --headless "${common[@]}" --data-dir "$disk/roomy" --trace "$tmp/roomy.jsonl" \
  >/dev/null 2>&1
grep -q '"event":"game_over",.*"stored":true,"saved":true' "$tmp/roomy.jsonl" ||
  say "with room on the disk: $(grep '"game_over"' "$tmp/roomy.jsonl")"
saved=$(grep -o '"event":"game_over","clock":"[0-9]*"' "$tmp/roomy.jsonl" | grep -o '[0-9]*"$')

# The window plays in real time, so the disk fills while its game runs.
xvfb-run -a -s "-screen 0 1920x1080x24" "$game" "${common[@]}" --mute --software-renderer \
  --data-dir "$disk/data" --trace "$tmp/full.jsonl" --dump-scene "$tmp/dump.jsonl" \
  >"$tmp/out.txt" 2>&1 &
window=$!
for _ in $(seq 100); do
  grep -q '"event":"scene_loaded"' "$tmp/full.jsonl" 2>/dev/null && break
  sleep 0.1
done
grep -q '"event":"game_over"' "$tmp/full.jsonl" && say "the game ended before the disk filled"
# Kept full: a store that goes on in memory closes its file, and SQLite then folds the file's
# write-ahead log into it and frees the log's space.
for n in $(seq 400); do
  kill -0 "$window" 2>/dev/null || break
  dd if=/dev/zero of="$disk/filler$n" bs=4k >/dev/null 2>&1
  sleep 0.05
done
wait "$window"
status=$?
window=""
[[ $status -eq 0 ]] || say "the window exited with status $status: $(cat "$tmp/out.txt")"
over=$(grep '"event":"game_over"' "$tmp/full.jsonl")
clock=$(grep -o '"clock":"[0-9]*"' <<<"$over" | grep -o '[0-9]*')
grep -q '"stored":true,"saved":false' <<<"$over" || say "game_over on a full disk: $over"
grep -q '"name":"BestNum".*"text":"'"$clock"'"' "$tmp/dump.jsonl" ||
  say "home does not show the best $clock: $(grep '"name":"BestNum"' "$tmp/dump.jsonl")"
grep -q '"event":"backend","call":"update_statistic"' "$tmp/full.jsonl" ||
  say "the best was not submitted"
lines=$(grep -c 'prefs.sqlite' "$tmp/out.txt")
[[ $lines -eq 1 ]] && grep -q "prefs.sqlite.*will not be kept" "$tmp/out.txt" ||
  say "wanted one line saying the preferences will not be kept, got: $(cat "$tmp/out.txt")"

# A game started on the full disk still finds the best it saved before.
"$game" --headless --data-dir "$disk/roomy" --scene home --frames 2 \
  --dump-scene "$tmp/roomy-home.jsonl" >"$tmp/roomy-out.txt" 2>&1
grep -q '"name":"BestNum".*"text":"'"${saved%\"}"'"' "$tmp/roomy-home.jsonl" ||
  say "launched on a full disk, home does not show the saved best ${saved%\"}:" \
    "$(cat "$tmp/roomy-out.txt")"
exit $fail
