#!/usr/bin/env bash
# KDL import-xmltv on a synthetic XMLTV listing of about 100 MB (440 channels over two weeks,
# made by bench/make_xmltv.py): its processor time (user + system) against xmllint's streaming
# parse of the same file, its peak memory, the same for the file gzipped (against zcat and
# xmllint together), and the XMLTV tools' own filter by title (tv_grep --title) for the record.
# Goals: at most 1.5 times xmllint's processor time, a peak under 32 MB. Run on demand, not by
# ctest:
#   bench/import_xmltv_bench.sh [PATH/TO/KDL] [--runs N]
# Without a path, builds KDL (Release) in build-bench next to the sources. Needs GNU time
# (/usr/bin/time, Debian's time), xmllint (libxml2-utils) and tv_grep (xmltv-util):
# bash scripts/deps.sh --bench installs them. Each pair of commands is run --runs times,
# alternating, and the medians of their processor times are compared.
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
for tool in /usr/bin/time xmllint tv_grep zcat gzip python3; do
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

# The processor time (user + system) of A and B, run alternately, and their medians' ratio.
bench() {
  : >"$work/a"
  : >"$work/b"
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%U %S" -a -o "$work/a" sh -c "$1" >/dev/null 2>&1
    /usr/bin/time -f "%U %S" -a -o "$work/b" sh -c "$2" >/dev/null 2>&1
  done
  python3 - "$work/a" "$work/b" <<'PY'
import statistics, sys
def cpu(path):
    return [float(u) + float(s) for u, s in (line.split() for line in open(path) if line.strip())]
a, b = cpu(sys.argv[1]), cpu(sys.argv[2])
ma, mb = statistics.median(a), statistics.median(b)
print(f"A: median {ma:.3f} s (min {min(a):.3f}, max {max(a):.3f})")
print(f"B: median {mb:.3f} s (min {min(b):.3f}, max {max(b):.3f})")
print(f"A/B: {ma / mb:.2f}" if mb > 0 else "A/B: B took no measurable time")
PY
}

for f in listing.xml listing.xml.gz; do
  (cd "$work" && /usr/bin/time -f "peak resident memory of KDL import-xmltv $f: %M KiB" \
    "$kdl" import-xmltv --tz=UTC --month=2026-12 "$f" >/dev/null 2>"$work/peak") || true
  tail -1 "$work/peak"
done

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
