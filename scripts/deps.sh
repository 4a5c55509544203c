#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  # The format check of CI (scripts/check-format.sh).
  clang-format
  qt6-base-dev qt6-multimedia-dev
  libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
  # Qt Multimedia plays sounds through GStreamer: the WAV parser and the
  # PulseAudio sink are in the "good" plugins, the ALSA sink on its own.
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-alsa
  # The window test starts its own X server and window manager and types
  # into the window as a user would.
  xvfb openbox xdotool
  # Other programs' dBase III readers and writers, which the tests and the
  # benchmarks compare with.
  shapelib python3-dbfread
)

# One query for all of them: run.sh calls this on every start.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null | awk '/install ok installed$/ {print $1}' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! grep -qx -- "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
