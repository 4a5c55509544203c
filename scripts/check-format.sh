#!/usr/bin/env bash
# Fails when a C++ file tracked by git is not formatted as .clang-format
# says, and names the files. Run scripts/check-format.sh --fix to format them.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${sources[@]}"
  exit 0
fi
# One clang-format per batch of files, several at once; each file it would
# change is named in a line "FILE:LINE:COL: error: code should be ...".
mapfile -t bad < <(printf '%s\0' "${sources[@]}" \
  | xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 \
  | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if ((${#bad[@]})); then
  echo "Not formatted as .clang-format says (scripts/check-format.sh --fix formats them):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "Formatting: ${#sources[@]} files as .clang-format says."
