#!/usr/bin/env bash
# Benchmark of `KDL schedule` and `KDL export-ical` on the largest schedule (200 titles x 20
# showtimes, a LIBFIL of 100,000 entries, made by schedule_bench's generator), against
# `cat CURRFIL LIBFIL > /dev/null` in the same run. Run on demand, not by ctest.
#   bench/subcommands_bench.sh [RUNS]
# Builds KDL and schedule_bench (Release) in build-bench next to the sources.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-21}
cmake -S "$here" -B "$here/build-bench" -DCMAKE_BUILD_TYPE=Release -DKDL_TESTS=OFF >/dev/null
cmake --build "$here/build-bench" -j"$(nproc)" --target KDL schedule_bench >/dev/null
command -v python3 >/dev/null || { echo "python3 is needed for this benchmark" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kdl-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$here/build-bench/bench/schedule_bench" 100000 "$dir" >/dev/null  # writes CURRFIL and LIBFIL
rm -f "$dir/PRN"
python3 "$here/bench/subcommands_bench.py" "$here/build-bench/KDL" "$dir" "$runs"
