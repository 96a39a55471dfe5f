#!/usr/bin/env bash
# Plays autopilot games one after another for HOURS of wall-clock time in one process built
# with AddressSanitizer and UndefinedBehaviorSanitizer, with its own data folder, then checks:
# no sanitizer report, resident memory after the last game within 5 % of the 50th game's (the
# first games fill the quarantine and the caches), preferences that open cleanly and "plays"
# equal to the games played.
#   scripts/soak.sh HOURS [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
hours="${1:?usage: scripts/soak.sh HOURS [BUILD_DIR]}"
build="${2:-build-sanitize}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON \
  -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=OFF -DQV_TEST_DIRS=".*" >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target soak_run
data="$(mktemp -d)"
log="$build/soak.log"
trap 'rm -rf "$data"' EXIT
# A small quarantine: the default keeps up to 256 MB of freed memory on purpose, which would
# make the comparison with the first game measure the sanitizer rather than the game.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=16"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
"$build/tests/soak/soak_run" "$hours" "$data" >"$log" 2>&1 || status=$?
cat "$log"
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$log"; then
  echo "soak: a sanitizer reported a problem (see $log)"
  exit 1
fi
exit "$status"
