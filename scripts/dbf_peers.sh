#!/usr/bin/env bash
# Times other programs on a dBase III file, for comparison with the export
# and import benchmarks: Python's dbfread reading every record (under the
# system Python, where Debian installs the module) and shapelib's dbfdump
# dumping it. Each runs three times; the best time is printed.
set -uo pipefail
file=${1:?usage: dbf_peers.sh FILE.DBF}
if [ ! -f "$file" ]; then
  echo "dbf_peers: $file is missing (run the DbaseExport benchmark first)" >&2
  exit 0
fi

timed() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || return 1
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.0f\n", (e - s) * 1000 }'
}

best_ms() {
  local best="" t
  for _ in 1 2 3; do
    t=$(timed "$@") || { echo "failed"; return; }
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

echo
echo "Other programs on $(basename "$file") ($(stat -c %s "$file") bytes), best of 3:"
if /usr/bin/python3 -c 'import dbfread' 2>/dev/null; then
  ms=$(best_ms /usr/bin/python3 -c '
import sys
from dbfread import DBF
n = sum(1 for _ in DBF(sys.argv[1]))
' "$file")
  printf '  %-28s %8s ms\n' "python3-dbfread (read all)" "$ms"
else
  echo "  python3-dbfread: not installed (Debian package python3-dbfread)"
fi
if [ -x /usr/bin/dbfdump ]; then
  printf '  %-28s %8s ms\n' "dbfdump (dump all)" "$(best_ms /usr/bin/dbfdump "$file")"
else
  echo "  dbfdump: not installed (Debian package shapelib)"
fi
