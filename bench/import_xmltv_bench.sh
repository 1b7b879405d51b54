#!/usr/bin/env bash
# KDL import-xmltv on a synthetic XMLTV listing of about 100 MB (440 channels over two weeks,
# made by bench/make_xmltv.py): its processor time (user + system) against xmllint's streaming
# parse of the same file, its peak memory, the same for the file gzipped (against zcat and
# xmllint together), and the XMLTV tools' own filter by title (tv_grep --title) for the record.
# Goals: at most 1.5 times xmllint's processor time, a peak under 32 MB. Run on demand, not by
# ctest:
#   bench/import_xmltv_bench.sh [PATH/TO/KDL] [--runs N]
# Without a path, builds KDL (Release) in build-bench next to the sources. Needs farm-bench, or
# falls back to GNU time for single runs; xmllint (libxml2-utils) and tv_grep (xmltv-util):
# bash scripts/deps.sh --bench installs them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ] && [ -x "$1" ]; then
  kdl=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  shift
else
  cmake -S "$here" -B "$here/build-bench" -DCMAKE_BUILD_TYPE=Release -DKDL_TESTS=OFF >/dev/null
  cmake --build "$here/build-bench" -j"$(nproc)" --target KDL >/dev/null
  kdl=$here/build-bench/KDL
fi
runs=5
if [ "${1:-}" = --runs ]; then runs=$2; shift 2; fi
for tool in xmllint tv_grep zcat gzip python3; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing: bash scripts/deps.sh --bench installs it" >&2
    exit 1
  }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kdl-xmltv-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "Making the listing ..." >&2
python3 "$here/bench/make_xmltv.py" "$work/listing.xml"
gzip -c "$work/listing.xml" >"$work/listing.xml.gz"
ls -l "$work/listing.xml" "$work/listing.xml.gz" | awk '{print $5, $9}'
cp "$here/samples/CURRFIL" "$here/samples/LIBFIL" "$work/"
# The first run writes CURRFIL; the ones that are timed find every showing there already, but
# read, match and convert the whole listing all the same.
import="cd '$work' && exec '$kdl' import-xmltv --tz=UTC --month=2026-12"
(cd "$work" && "$kdl" import-xmltv --tz=UTC --month=2026-12 listing.xml)

if command -v farm-bench >/dev/null; then
  bench() { farm-bench -n "$runs" --timeout 600 --vs "$2" -- sh -c "$1"; }
else
  bench() {
    for cmd in "$1" "$2"; do
      /usr/bin/time -f "user %U  sys %S  peak %M KiB  : $cmd" sh -c "$cmd" >/dev/null 2>"$work/t"
      tail -1 "$work/t"
    done
  }
fi

# farm-bench cannot see a peak below its own (about 11 MiB); GNU time gives the true one.
if [ -x /usr/bin/time ]; then
  for f in listing.xml listing.xml.gz; do
    (cd "$work" && /usr/bin/time -f "peak resident memory of KDL import-xmltv $f: %M KiB" \
      "$kdl" import-xmltv --tz=UTC --month=2026-12 "$f" >/dev/null 2>"$work/peak") || true
    tail -1 "$work/peak"
  done
fi

echo
echo "== A: KDL import-xmltv listing.xml   B: xmllint --stream --noout listing.xml"
bench "$import listing.xml >/dev/null 2>&1" "xmllint --stream --noout '$work/listing.xml'"
echo
echo "== A: KDL import-xmltv listing.xml.gz   B: zcat listing.xml.gz | xmllint --stream --noout -"
bench "$import listing.xml.gz >/dev/null 2>&1" \
  "sh -c \"zcat '$work/listing.xml.gz' | xmllint --stream --noout -\""
echo
echo "== A: KDL import-xmltv listing.xml   B: tv_grep --title Casablanca listing.xml (for the record)"
bench "$import listing.xml >/dev/null 2>&1" \
  "sh -c \"exec tv_grep --title Casablanca '$work/listing.xml' >/dev/null\""
