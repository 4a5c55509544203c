#!/usr/bin/env bash
# Builds the benchmarks in an optimised build directory of their own and runs
# them. Extra arguments go to the benchmark program (e.g. --benchmark_filter=Index).
set -euo pipefail
cd "$(dirname "$0")"
build=build-bench
cmake -S . -B "$build" -DQIV_BUILD_BENCH=ON -DQIV_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target qiv_bench
"$build/bench/qiv_bench" --benchmark_counters_tabular=true "$@"
