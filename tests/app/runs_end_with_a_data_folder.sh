#!/usr/bin/env bash
# A run with a data folder ends when its game does: the threads behind it (the leaderboard's
# verifier waiting for a best to re-play) are told to stop and stop, rather than being waited
# out. Also with the clock shifted a day either way or to another year (faketime moves the
# steady clock as well), where a wait that trusted the clock would never end.
set -uo pipefail
game="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0
say() {
  echo "$*"
  fail=1
}
run=(--headless --autoplay --seconds 600 --data-dir "$tmp/data")
# The first run makes the folder and leaves a verified best: later ones find an empty queue.
timeout 60 "$game" "${run[@]}" >/dev/null 2>&1 || say "first run: status $?"
# The bounds only catch a run that does not end; how fast it ends is measured, not tested.
timeout 60 "$game" "${run[@]}" >/dev/null 2>&1 || say "second run: status $? (124: it did not end)"
# libfaketime itself, preloaded: the faketime wrapper keeps a semaphore per process id in
# /dev/shm, which a run it could not end leaves behind to fail a later run with the same id.
lib=""
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [[ -e $candidate ]] && lib=$candidate && break
done
if [[ -z $lib ]]; then
  echo "libfaketime is not installed (scripts/packages.txt lists faketime): the shifted clocks are not tried"
  exit $((fail ? 1 : 77))
fi
# libfaketime comes first in LD_PRELOAD; AddressSanitizer would otherwise refuse to start.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
for shift in "+1d" "-1d" "@2003-04-05 06:07:08" "@2049-01-01 00:00:00"; do
  FAKETIME="$shift" LD_PRELOAD="$lib${LD_PRELOAD:+:$LD_PRELOAD}" timeout 60 "$game" "${run[@]}" \
    >"$tmp/out" 2>&1 ||
    say "clock shifted by $shift: status $? (124: it did not end): $(tail -n 3 "$tmp/out")"
done
exit $fail
