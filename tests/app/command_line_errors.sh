#!/usr/bin/env bash
# Bad flags and bad values stop with a clear message and status 2; --help works.
set -uo pipefail
game="$1"
fail=0
expect() {
  local want="$1" text="$2"
  shift 2
  # A run that hangs is a failure too, not a stuck test.
  out=$(timeout 30 "$game" "$@" 2>&1)
  got=$?
  if [[ $got -ne $want ]] || ! grep -q -- "$text" <<<"$out"; then
    echo "quorvane $*: status $got (wanted $want), output: $out"
    fail=1
  fi
}
expect 0 "--headless" --help
expect 2 "--bogus" --headless --bogus
expect 2 "WIDTHxHEIGHT" --headless --screen 12
expect 2 "--fps" --headless --fps 0
expect 2 "no scene is named" --headless --scene nowhere
expect 2 "exclude" --headless --online --offline
# Every number is checked the same way: not a number, infinite, negative or out of range.
expect 2 "--seconds" --headless --seconds nan
expect 2 "--seconds" --headless --seconds inf
expect 2 "--seconds" --headless --seconds -1
expect 2 "--seconds" --headless --seconds 0
expect 2 "--seconds" --headless --seconds 1e10
expect 2 "--frames" --headless --frames -5
expect 2 "--frames" --headless --frames 2.5
expect 2 "--fps" --headless --fps 1001
expect 2 "--fps" --headless --fps nan
expect 2 "--seed" --headless --seed -1
expect 2 "--seed" --headless --seed 18446744073709551616
expect 2 "--seed" --headless --seed 1.5
expect 2 "WIDTHxHEIGHT" --headless --screen 16x16385
expect 2 "WIDTHxHEIGHT" --headless --screen 1e3x100
expect 0 "" --headless --seed 18446744073709551615 --frames 1 --screen 16x16384
expect 2 "--screenshot-after" --headless --screenshot-after nan
expect 2 "--screenshot-after" --headless --screenshot-after 3601
# An empty value is refused, not taken as no value at all.
for flag in --screen --data-dir --trace --record --dump-scene --scene --screenshots; do
  expect 2 "$flag: expected a value" --headless --frames 1 "$flag" ""
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$game" --headless --frames 30 --record "$tmp/run.qvreplay" >/dev/null 2>&1
echo "0 tap 5 5" >"$tmp/script.txt"
# A replay brings its own inputs, seed, screen, step rate and installer.
for flag in "--autoplay" "--script $tmp/script.txt" "--seed 3" "--screen 100x100" "--fps 30" \
  "--installer x"; do
  # shellcheck disable=SC2086
  expect 2 "excludes" --headless --replay "$tmp/run.qvreplay" $flag
done
expect 0 "" --headless --replay "$tmp/run.qvreplay"
# A recording cut off is an error that names the line, not a shorter run.
head -c -3 "$tmp/run.qvreplay" >"$tmp/cut.qvreplay"
expect 2 "cut.qvreplay:[0-9]*: the line is cut off" --headless --replay "$tmp/cut.qvreplay"
grep -v '^frames' "$tmp/run.qvreplay" >"$tmp/noframes.qvreplay"
expect 2 "noframes.qvreplay:[0-9]*: .*frames line" --headless --replay "$tmp/noframes.qvreplay"
# An input script's numbers are checked as the command line's are.
echo "1 tap 1e308 5" >"$tmp/far.txt"
expect 2 "far.txt:1:" --headless --script "$tmp/far.txt"
# A window with no display to open on says so in one line and stops with status 1 before the
# game starts (it writes no recording, so it never held the data folder); SDL's drivers that show
# nothing are not taken instead.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "$game" --data-dir "$tmp/nodisplay" \
  --mute --seconds 5 2>&1)
got=$?
if [[ $got -ne 1 || $(wc -l <<<"$out") -ne 1 ]] || ! grep -q "run with --headless" <<<"$out" ||
  [[ -e "$tmp/nodisplay/replays" ]]; then
  echo "a window without a display: status $got (wanted 1), output: $out"
  fail=1
fi
# Files that cannot be written stop the run before it starts.
expect 2 "cannot write the recording" --headless --record /proc/nowhere/run.qvreplay
expect 2 "cannot write the scene dump" --headless --dump-scene /proc/nowhere/scene.jsonl
expect 2 "cannot write the trace" --headless --trace /proc/nowhere/trace.jsonl
exit $fail
