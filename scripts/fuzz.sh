#!/usr/bin/env bash
# Runs one libFuzzer target for SECONDS from its seed corpus (tests/fuzz/corpus/NAME), building
# the fuzzing build first (clang, QV_FUZZ). New inputs it finds go to build-fuzz/corpus/NAME; a
# crash is saved as build-fuzz/crash-NAME-* and the script fails.
#   scripts/fuzz.sh NAME SECONDS        (NAME: script, recording, command_line, ...)
#   scripts/fuzz.sh --list
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QV_FUZZ_BUILD:-build-fuzz}"
if [[ "${1:-}" == "--list" ]]; then
  ls tests/fuzz/corpus
  exit 0
fi
name="${1:?usage: scripts/fuzz.sh NAME SECONDS}"
seconds="${2:?usage: scripts/fuzz.sh NAME SECONDS}"
if [[ ! -d "tests/fuzz/corpus/$name" ]]; then
  echo "fuzz.sh: no target named $name (targets: $(ls tests/fuzz/corpus | tr '\n' ' '))" >&2
  exit 2
fi
if [[ "${QV_FUZZ_NO_BUILD:-}" != 1 ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "${JOBS:-6}" --target "fuzz_$name"
fi
mkdir -p "$build/corpus/$name"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QV_TEST=1
"$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="$build/crash-$name-" \
  "$build/corpus/$name" "tests/fuzz/corpus/$name"
