#!/usr/bin/env bash
# Measures the terminal backend of the real KDL under a pseudo-terminal of 80x25: the bytes for
# one arrow key in the menu, the processor time while idle at the menu, the time to the first
# frame. Run on demand, not by ctest.
#   bench/terminal_bench.sh [PATH/TO/KDL] [--idle SECONDS] [--term TYPE]
# Without a path, builds KDL (Release) in build-bench next to the sources.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ] && [ -x "$1" ]; then
  kdl=$1
  shift
else
  cmake -S "$here" -B "$here/build-bench" -DCMAKE_BUILD_TYPE=Release -DKDL_TESTS=OFF >/dev/null
  cmake --build "$here/build-bench" -j"$(nproc)" --target KDL >/dev/null
  kdl=$here/build-bench/KDL
fi
command -v python3 >/dev/null || { echo "python3 is needed for this benchmark" >&2; exit 1; }
status=0
for term in xterm-256color screen; do
  python3 "$here/bench/terminal_bench.py" "$kdl" --term "$term" "$@" || status=1
  echo
done
exit $status
