#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
#   QIV_SANITIZE=1  build with AddressSanitizer and UBSan (in build-asan)
#   QIV_WERROR=1    treat compiler warnings as errors
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

BUILD=${BUILD_DIR:-build}
EXTRA=()
if [ "${QIV_SANITIZE:-0}" = 1 ]; then EXTRA+=(-DQIV_SANITIZE=ON); BUILD=${BUILD_DIR:-build-asan}; fi
if [ "${QIV_WERROR:-0}" = 1 ]; then EXTRA+=(-DQIV_WERROR=ON); else EXTRA+=(-DQIV_WERROR=OFF); fi
if command -v ccache >/dev/null; then EXTRA+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# A new build folder gets the generator run.sh gives it (an existing one
# keeps its own: CMake cannot change it).
if [ ! -f "$BUILD/CMakeCache.txt" ] && command -v ninja >/dev/null; then EXTRA+=(-G Ninja); fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${EXTRA[@]}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
