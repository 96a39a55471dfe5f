#!/usr/bin/env bash
# Builds the game (installing what it needs) and opens it in a window. Extra arguments go to
# the game, e.g. ./scripts/play.sh --fullscreen
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >/dev/null
cmake --build build --target quorvane
exec ./build/quorvane "$@"
