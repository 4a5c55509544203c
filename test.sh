#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

BUILD=${BUILD_DIR:-build}
EXTRA=()
if [ "${QIV_SANITIZE:-0}" = 1 ]; then EXTRA+=(-DQIV_SANITIZE=ON); BUILD=${BUILD_DIR:-build-asan}; fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${EXTRA[@]}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
