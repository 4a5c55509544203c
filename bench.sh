#!/usr/bin/env bash
# Builds the benchmarks in an optimised build directory of their own and runs
# them. Extra arguments go to the benchmark program (e.g. --benchmark_filter=Index).
# The dBase III benchmarks leave their table in build-bench/dbase, where
# scripts/dbf_peers.sh times other programs on the same file.
# The maintenance runs (Sort, ReIndex, Eliminate Deleted) run three passes
# and print the least, median and greatest of their own time (s_min, s_med,
# s_max) beside that of their anchor in the same passes (anchor_s_*:
# `LC_ALL=C sort` on the same keys, and for Eliminate Deleted a plain
# buffered write of the entries it keeps too) and the ratio of the medians
# (of_anchor).
# Some runs are timed side by side with a plain anchor in the same pass and
# print the least, median and greatest processor time of each (_min, _med,
# _max) and the ratio of the medians: the searches beside a raw read
# (unsorted_of_raw, run_of_raw) with a text found nowhere and one found in
# other fields (NoHit, NearHit), a Sequential Search along the sort chain
# beside the same search in entry order (sorted_of_unsorted), the memory
# kept after searches, lists and quick views (MemoryKept, _kept_kb), an
# ASCII report beside a plain buffered write of
# its bytes (report_of_plain), a key look-up and ten Next beside a plain
# SQLite query at 10^3 to 10^6 keys (lookup_of_plain), and the first Save in
# a fresh process and the 50 after it against their aim of 1 ms
# (first_of_aim, later_of_aim). Those alone:
#   nice ./bench.sh --benchmark_filter='Beside|FreshProcess|MemoryKept'
set -euo pipefail
cd "$(dirname "$0")"
build=build-bench
cmake -S . -B "$build" -DQIV_BUILD_BENCH=ON -DQIV_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target qiv_bench
mkdir -p "$build/dbase"
QIV_DBF_BENCH_DIR="$PWD/$build/dbase" "$build/bench/qiv_bench" --benchmark_counters_tabular=true "$@"
./scripts/dbf_peers.sh "$build/dbase/BENCH.DBF"
