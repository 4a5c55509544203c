#!/usr/bin/env bash
# Builds the benchmarks in an optimised build directory of their own and runs
# them. Extra arguments go to the benchmark program (e.g. --benchmark_filter=Index).
# The dBase III benchmarks leave their table in build-bench/dbase, where
# scripts/dbf_peers.sh times other programs on the same file.
# The maintenance runs (Sort, ReIndex, Eliminate Deleted) print beside their
# own time (s) the time of `LC_ALL=C sort` on the same keys (sort_s) and the
# ratio of the two (of_sort).
set -euo pipefail
cd "$(dirname "$0")"
build=build-bench
cmake -S . -B "$build" -DQIV_BUILD_BENCH=ON -DQIV_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target qiv_bench
mkdir -p "$build/dbase"
QIV_DBF_BENCH_DIR="$PWD/$build/dbase" "$build/bench/qiv_bench" --benchmark_counters_tabular=true "$@"
./scripts/dbf_peers.sh "$build/dbase/BENCH.DBF"
