#!/usr/bin/env bash
# Checks the formatting, builds everything with warnings as errors (installing what it needs)
# and runs every test: once in the release build, once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, the engines-side-by-side test under ThreadSanitizer, then runs
# each fuzz target for 30 s.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
jobs="$(nproc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=ON \
  -DQV_TEST_DIRS=".*" -DQV_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON \
  -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=OFF -DQV_TEST_DIRS=".*" -DQV_WERROR=ON
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs"

# Engines side by side on threads, under ThreadSanitizer: only that test's program is built.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE_THREAD=ON \
  -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=OFF -DQV_TEST_DIRS="^scenes$" -DQV_WERROR=ON
cmake --build build-tsan -j "$jobs" --target engines_side_by_side_test
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$PWD/scripts/tsan.supp:halt_on_error=1}"
# The sanitizer's fixed memory layout can clash with a randomized one on some kernels: without
# randomization where the machine allows turning it off.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
"${no_aslr[@]}" build-tsan/tests/scenes/engines_side_by_side_test

# Every fuzz target for 30 s from its seed corpus, all at once; a crash fails the run (and
# becomes an ordinary test case once fixed).
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs"
fuzz_failed=0
declare -A fuzzers=()
for target in $(ls tests/fuzz/corpus); do
  QV_FUZZ_NO_BUILD=1 scripts/fuzz.sh "$target" "${QV_FUZZ_SECONDS:-30}" \
    >"build-fuzz/fuzz-$target.log" 2>&1 &
  fuzzers[$target]=$!
done
for target in "${!fuzzers[@]}"; do
  if ! wait "${fuzzers[$target]}"; then
    echo "fuzz target $target failed:"
    tail -n 40 "build-fuzz/fuzz-$target.log"
    fuzz_failed=1
  fi
done
# The browser build's test, where scripts/web.sh has built the site (unless the caller runs it
# itself, as CI does once its own browser build is done).
if [[ -d build-web/site && -z "${QV_NO_WEB_TEST:-}" ]]; then
  tests/web/run.sh
fi
exit "$fuzz_failed"
