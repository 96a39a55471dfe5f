#!/usr/bin/env bash
# A run killed part way leaves a recording and a trace on disk: the recording replays up to its
# last input, and the replay's trace is the killed run's trace line for line. So does the
# recording of the game it was playing, from that game's start.
set -uo pipefail
game="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# A trace's first N lines without the `saved` field of game_over: a replay keeps its preferences
# in memory, so whether a best reached the disk is the one thing it tells otherwise.
first_lines() { head -n "$1" "$2" | sed -E 's/,"saved":(true|false)//'; }
current="$tmp/data/replays/last-game.qvreplay"
# The autopilot plays a game in milliseconds, so the kill may land just after a game over, when
# the next game's recording holds no tap yet: such a run is played again, up to five times.
for _ in 1 2 3 4 5; do
  rm -rf "$tmp/data" "$tmp/run.qvreplay" "$tmp/run.jsonl"
  "$game" --headless --autoplay --seconds 1000000 --record "$tmp/run.qvreplay" \
    --data-dir "$tmp/data" --trace "$tmp/run.jsonl" &
  pid=$!
  # Killed once the game's recording holds a tap (a line that starts with its steps) and the
  # run's trace is long enough to compare, 200 lines (within 20 s, however busy the machine is):
  # on a quick machine the first tap comes before the trace has a hundred lines.
  for _ in $(seq 200); do
    grep -qs '^[0-9]' "$current" && [[ $(wc -l < "$tmp/run.jsonl") -ge 200 ]] && break
    sleep 0.1
  done
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  grep -q '^[0-9]' "$tmp/run.qvreplay" && grep -q '^[0-9]' "$current" && break
done
if ! grep -q '^[0-9]' "$tmp/run.qvreplay" || ! grep -q '^[0-9]' "$current"; then
  echo "the killed run left no taps in its recordings"
  exit 1
fi
if ! "$game" --headless --replay "$tmp/run.qvreplay" --trace "$tmp/replay.jsonl"; then
  echo "the killed run's recording does not replay"
  exit 1
fi
# The trace and the recording are written out on their own schedules, so either may be ahead
# when the kill comes (and the trace's last line cut short): the two traces agree line for line
# as far as both go.
replayed=$(wc -l <"$tmp/replay.jsonl")
written=$(wc -l <"$tmp/run.jsonl")
lines=$((replayed < written ? replayed : written))
if [[ $lines -lt 100 ]] ||
  ! cmp -s <(first_lines "$lines" "$tmp/run.jsonl") <(first_lines "$lines" "$tmp/replay.jsonl"); then
  echo "the replay's trace ($replayed lines) and the killed run's ($written) differ in their first $lines lines"
  exit 1
fi

# The game's recording starts at its scene's step, and its replay's trace is the run's from there.
start=$(sed -n 's/^start //p' "$current")
if ! "$game" --headless --replay "$current" --trace "$tmp/game.jsonl"; then
  echo "the killed run's game recording does not replay"
  exit 1
fi
grep -E "^\{\"frame\":[0-9]+" "$tmp/run.jsonl" |
  awk -v s="${start:-0}" -F'[:,]' '$2 >= s' >"$tmp/run-game.jsonl"
replayed=$(wc -l <"$tmp/game.jsonl")
written=$(wc -l <"$tmp/run-game.jsonl")
lines=$((replayed < written ? replayed : written))
if [[ $lines -lt 20 ]] ||
  ! cmp -s <(first_lines "$lines" "$tmp/run-game.jsonl") <(first_lines "$lines" "$tmp/game.jsonl"); then
  echo "the game replay's trace ($replayed lines) and the killed run's from step $start ($written) differ in their first $lines lines"
  exit 1
fi

# The same for a window killed while it plays: its recording replays to within a second.
if command -v xvfb-run >/dev/null; then
  # shellcheck disable=SC2016
  timeout 60 xvfb-run -a sh -c '"$1" --data-dir "$2" --software-renderer --mute --autoplay &
    echo $! >"$3"; wait' sh "$game" "$tmp/window" "$tmp/window.pid" >/dev/null 2>&1 &
  for _ in $(seq 100); do
    [[ -s "$tmp/window.pid" ]] && break
    sleep 0.1
  done
  # Killed once its recording holds a second of steps (within 30 s).
  recording="$tmp/window/replays/last.qvreplay"
  for _ in $(seq 300); do
    [[ $(grep -s '^frames ' "$recording" | tail -n 1 | cut -d' ' -f2) -ge 60 ]] 2>/dev/null && break
    sleep 0.1
  done
  kill -KILL "$(cat "$tmp/window.pid")"
  wait
  steps=$(grep '^frames ' "$recording" | tail -n 1 | cut -d' ' -f2)
  if ! "$game" --headless --replay "$recording" >/dev/null 2>&1 || [[ ${steps:-0} -lt 60 ]]; then
    echo "the killed window's recording does not replay its steps (${steps:-none})"
    exit 1
  fi
fi
