#!/usr/bin/env bash
# The peak memory of KDL import-xmltv on listings that hold much of one thing, made by
# bench/make_hostile_xmltv.py: 4,000 programmes with distinct 51 KB titles (about 204 MB), one
# programme with 2 million <title>s, a channel with 2 million <display-name>s; and a map file
# without a line end (--map-file /dev/zero). Goal: under 32 MB each, whatever the listing holds;
# xmllint's streaming parse of the same file is given beside it. Run on demand, not by ctest:
#   bench/import_memory_bench.sh [PATH/TO/KDL]
# Without a path, builds KDL (Release) in build-bench next to the sources. Needs GNU time
# (Debian package time) and xmllint (libxml2-utils): bash scripts/deps.sh --bench installs them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ] && [ -x "$1" ]; then
  kdl=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  cmake -S "$here" -B "$here/build-bench" -DCMAKE_BUILD_TYPE=Release -DKDL_TESTS=OFF >/dev/null
  cmake --build "$here/build-bench" -j8 --target KDL >/dev/null
  kdl=$here/build-bench/KDL
fi
for tool in /usr/bin/time xmllint python3; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing: bash scripts/deps.sh --bench installs it" >&2
    exit 1
  }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kdl-memory-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'CASABLANCA\r\nA film.\r\n' >"$work/LIBFIL"
goal=$((32 * 1024))
worst=0

# One run: its peak resident memory in KiB, its status and the last line of what it said.
peak() {
  local what=$1
  shift
  local status=0
  (cd "$work" && /usr/bin/time -f '%M' -o "$work/peak" "$@" >"$work/out" 2>"$work/err") || status=$?
  local kib
  kib=$(tail -1 "$work/peak")
  if [ "${what#KDL}" != "$what" ] && [ "$kib" -gt "$worst" ]; then worst=$kib; fi
  local said
  said=$( (tail -1 "$work/err"; tail -1 "$work/out") | grep -v "^$" | head -1 | cut -c1-70 || true)
  printf '%-44s %8d KiB  status %d  %s\n' "$what" "$kib" "$status" "$said"
}

for kind in long-titles many-titles many-names; do
  python3 "$here/bench/make_hostile_xmltv.py" "$kind" "$work/$kind.xml"
  size=$(stat -c %s "$work/$kind.xml")
  echo "== $kind.xml: $((size / 1000000)) MB"
  peak "KDL import-xmltv $kind.xml" "$kdl" import-xmltv --tz=UTC --month=2026-12 "$kind.xml"
  peak "KDL import-xmltv --list-channels $kind.xml" "$kdl" import-xmltv --list-channels \
    "$kind.xml"
  peak "xmllint --stream --noout $kind.xml" xmllint --stream --noout "$kind.xml"
  rm -f "$work/$kind.xml" "$work/CURRFIL"
done
echo "== --map-file /dev/zero"
printf '<tv/>\n' >"$work/empty.xml"
peak "KDL import-xmltv --map-file /dev/zero" "$kdl" import-xmltv --tz=UTC --map-file /dev/zero \
  empty.xml
echo
echo "highest peak: $worst KiB (goal: under $goal KiB for KDL)"
