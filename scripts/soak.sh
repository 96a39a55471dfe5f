#!/usr/bin/env bash
# Plays autopilot games one after another for MINUTES of wall-clock time in one process, with
# its own data folder, then checks: resident memory flat after the first 20 games (within 5 %
# of game 20's), preferences that open cleanly and "plays" equal to the games played.
#   scripts/soak.sh [--release] MINUTES [BUILD_DIR]
# By default the program is built with AddressSanitizer and UndefinedBehaviorSanitizer (in
# build-sanitize) and no sanitizer may report anything. --release builds it as the game ships
# (in build): its memory figures are the game's own, without the sanitizers' share.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/soak.sh [--release] MINUTES [BUILD_DIR]"
mode=sanitize
if [[ "${1:-}" == "--release" ]]; then
  mode=release
  shift
fi
minutes="${1:?$usage}"
# The same options as scripts/test.sh gives these folders, so neither run reconfigures them.
if [[ $mode == release ]]; then
  build="${2:-build}"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=ON \
    -DQV_BUILD_BENCH=ON -DQV_TEST_DIRS=".*" -DQV_WERROR=ON >/dev/null
else
  build="${2:-build-sanitize}"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON \
    -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=OFF -DQV_TEST_DIRS=".*" -DQV_WERROR=ON >/dev/null
fi
cmake --build "$build" -j "${JOBS:-6}" --target soak_run
data="$(mktemp -d)"
log="$build/soak.log"
trap 'rm -rf "$data"' EXIT
if [[ $mode == sanitize ]]; then
  # AddressSanitizer holds freed memory back before reusing it, up to quarantine_size_mb (256 MB
  # by default): resident memory grows by that much whatever the game does, and would hide a
  # leak of that size. A small quarantine keeps the figures close to the game's; soak_run reads
  # its size here and allows it on top of the 5 %.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=16"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  echo "soak: $minutes minutes under AddressSanitizer and UndefinedBehaviorSanitizer ($build)"
else
  echo "soak: $minutes minutes of the release build ($build)"
fi
status=0
"$build/tests/soak/soak_run" "$minutes" "$data" >"$log" 2>&1 || status=$?
cat "$log"
if [[ $mode == sanitize ]] && grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$log"; then
  echo "soak: a sanitizer reported a problem (see $log)"
  exit 1
fi
exit "$status"
