#!/usr/bin/env bash
# Profile-guided build (GCC): an instrumented build, a training run of both benches (perft of
# both start positions, the fixed-depth searches of both games), then the optimised build in
# the same folder. Extra cmake options (e.g. -DTESSARK_NATIVE=ON) are passed on.
# Usage: tools/bench/pgo-build.sh [BUILD_DIR] [CMAKE OPTIONS...]     (default build-pgo)
# The engine is then BUILD_DIR/tessark; cmake --install BUILD_DIR installs it.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build-pgo}; shift || true
common=(-DCMAKE_BUILD_TYPE=Release -DTESSARK_TESTS=OFF -DTESSARK_BENCH=ON "$@")
find "$BUILD" -name '*.gcda' -delete 2>/dev/null || true
cmake -S . -B "$BUILD" "${common[@]}" -DTESSARK_PGO=GENERATE >/dev/null
cmake --build "$BUILD" -j "$(nproc)" >/dev/null
echo "pgo: training" >&2
"$BUILD"/bench/perft-bench --no-peers --runs 1 >/dev/null
"$BUILD"/bench/search-bench >/dev/null
cmake -S . -B "$BUILD" "${common[@]}" -DTESSARK_PGO=USE >/dev/null
cmake --build "$BUILD" -j "$(nproc)" >/dev/null
echo "pgo: built $BUILD/tessark" >&2
