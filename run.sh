#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh

BUILD=${BUILD_DIR:-build}
# Configure only a new build folder: the build itself runs CMake again when a
# CMakeLists.txt changed, and otherwise finds nothing to do, so a second start
# goes straight to the window. Ninja finds that out in a fraction of the time
# make takes.
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  EXTRA=()
  if command -v ninja >/dev/null; then EXTRA+=(-G Ninja); fi
  if command -v ccache >/dev/null; then EXTRA+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${EXTRA[@]}" >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)" --target qivanta qivseed qivback

# The program directory: QIV_HOME, else a per-user folder. A fresh one gets a
# QIVLOCK.SET without a lock (code 999) so that a first start asks for no
# password, and the sample catalogue BOOKS.
export QIV_HOME=${QIV_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/qivanta}
mkdir -p "$QIV_HOME"
"$BUILD/src/qivseed" "$QIV_HOME" # writes only what is missing
exec "$BUILD/src/qivanta" "$@"
