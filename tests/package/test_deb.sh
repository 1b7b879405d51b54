#!/usr/bin/env bash
# The Debian package: built with dpkg-buildpackage from a scratch copy of the source tree (it
# writes the packages into the copy's parent folder, never beside the clone), the source and
# binary packages checked by lintian, the binary one unpacked with dpkg-deb -x into a scratch
# folder, without installing anything: what it holds, what it depends on, and the unpacked
# program, examples and manual page at work.
#
#   test_deb.sh SOURCE_DIR KDL   (KDL: the build's program, whose schedule the package's must match)
set -u
src=$(cd "${1:?source directory}" && pwd)
built=${2:?the build\'s KDL binary}
jobs=${KDL_DEB_JOBS:-4}
fail() { echo "FAIL: $*" >&2; exit 1; }

need() {  # need COMMAND PACKAGE
  command -v "$1" >/dev/null || fail "$1 is missing: install the Debian package $2"
}
need dpkg-buildpackage dpkg-dev
need dpkg-parsechangelog dpkg-dev
need dpkg-deb dpkg
need dh debhelper
need lintian lintian
need man man-db
need readelf binutils

# Warnings that stay, with the reason; every other warning or error fails the test.
#   initial-upload-closes-no-bugs: the first Debian upload of a package closes its ITP bug;
#   this package is built by KDL's users from the source, for no Debian archive.
# (The notes shown but not held against it: debian-watch-file-is-missing and no-homepage-field,
# as KDL has no download page or home page to name.)
accepted_warnings=(initial-upload-closes-no-bugs)

dir=$(mktemp -d "${TMPDIR:-/tmp}/kdl-deb.XXXXXX")
trap 'rm -rf "$dir"' EXIT

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version) ||
  fail "debian/changelog cannot be read"
version=${version#*:}  # no epoch in the file names
upstream=${version%-*}
arch=$(dpkg --print-architecture)
deb=$dir/kdl_${version}_${arch}.deb

# The copy, in the folder name that dpkg-source expects: the files git knows (tracked, and new
# ones not ignored), or the whole tree less the build and run folders where there is no git.
copy=$dir/kdl-$upstream
mkdir "$copy"
if command -v git >/dev/null && git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z -c -o --exclude-standard |
    while IFS= read -r -d '' f; do
      [ -e "$f" ] || [ -L "$f" ] || continue  # deleted, not yet committed
      cp -a --parents -- "$f" "$copy/" || exit 1
    done) || fail "could not copy the source tree"
else
  tar -C "$src" --exclude=./.git --exclude='./build*' --exclude=./run --exclude='./obj-*' -cf - . |
    tar -C "$copy" -xf - || fail "could not copy the source tree"
fi
# The upstream tarball of the source package: the tree without debian/.
tar -C "$dir" --exclude="kdl-$upstream/debian" -czf "$dir/kdl_$upstream.orig.tar.gz" "kdl-$upstream" ||
  fail "could not make the upstream tarball"

# The source package and the binary ones, so that lintian checks debian/ too.
echo "--- dpkg-buildpackage -us -uc (nocheck, $jobs jobs)"
(cd "$copy" && unset MAKEFLAGS MFLAGS MAKELEVEL &&
  DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc >"$dir/build.log" 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
  tail -40 "$dir/build.log" >&2
  fail "dpkg-buildpackage ended with status $status (the log's end above)"
fi
[ -f "$deb" ] || fail "dpkg-buildpackage made no $(basename "$deb"): $(ls "$dir")"

echo "--- lintian"
lintian --fail-on none --pedantic --display-info --show-overrides "$dir"/kdl_"${version}"_"${arch}".changes \
  >"$dir/lintian.log" 2>"$dir/lintian.err" || fail "lintian could not run: $(cat "$dir/lintian.err")"
cat "$dir/lintian.log"
# lintian's lines: "W: kdl: TAG [where]", "E: kdl source: TAG ...".
bad=$(grep -E '^[EW]: ' "$dir/lintian.log" | while IFS= read -r line; do
  tag=$(sed -E 's/^W: [^:]+: ([^ ]+).*/\1/' <<<"$line")
  printf '%s\n' "${accepted_warnings[@]}" | grep -qxF -- "$tag" || echo "$line"
done)
[ -z "$bad" ] || fail "lintian reports:
$bad"

echo "--- unpacked with dpkg-deb -x"
root=$dir/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
doc=$root/usr/share/doc/kdl
[ -x "$root/usr/bin/KDL" ] && [ ! -L "$root/usr/bin/KDL" ] || fail "no program /usr/bin/KDL"
[ "$(readlink "$root/usr/bin/kdl")" = KDL ] || fail "/usr/bin/kdl is not a link to KDL"
[ -f "$root/usr/share/man/man1/kdl.1.gz" ] || fail "no manual page /usr/share/man/man1/kdl.1.gz"
[ "$(readlink "$root/usr/share/man/man1/KDL.1.gz")" = kdl.1.gz ] ||
  fail "/usr/share/man/man1/KDL.1.gz is not a link to kdl.1.gz"
for f in KDL.DOC.gz README.md.gz copyright changelog.Debian.gz; do
  [ -f "$doc/$f" ] || fail "no /usr/share/doc/kdl/$f: $(ls "$doc")"
done
cmp -s <(gzip -dc "$doc/KDL.DOC.gz") "$(dirname "$built")/KDL.DOC" ||
  fail "the package's KDL.DOC is not the build's"
grep -q '^License: Expat' "$doc/copyright" || fail "the copyright file names no licence"
# Every sample, as it is: the examples are copied to be used as title files.
n=0
for f in "$copy"/samples/*; do
  name=$(basename "$f")
  cmp -s "$f" "$doc/examples/$name" || fail "examples/$name is not samples/$name as it stands"
  n=$((n + 1))
done
[ "$n" -gt 0 ] && [ "$(ls "$doc/examples" | wc -l)" -eq "$n" ] ||
  fail "the examples are not the $n sample files: $(ls "$doc/examples")"
# Nothing else: no test, benchmark or tool of the build.
others=$(cd "$root" && find . ! -type d | grep -v -E '^\./usr/(bin/(KDL|kdl)|share/man/man1/(kdl|KDL)\.1\.gz|share/doc/kdl/.*)$')
[ -z "$others" ] || fail "the package holds more: $others"

echo "--- control fields"
field() { dpkg-deb -f "$deb" "$1"; }
names() {  # the package names of a relation field, one a line, without versions
  field "$1" | tr ',|' '\n\n' | sed 's/([^)]*)//; s/ //g' | sed '/^$/d'
}
for p in libc6 libncursesw6 zlib1g libstdc++6; do
  names Depends | grep -qxF -- "$p" || fail "Depends lacks $p: $(field Depends)"
done
names Depends | grep -q libxml2 &&
  fail "Depends names libxml2, which only the import loads: $(field Depends)"
[ "$(names Recommends)" = libxml2 ] || fail "Recommends is not libxml2: $(field Recommends)"
[ "$(names Suggests | sort | tr '\n' ' ')" = "calcurse khal xmltv-util " ] ||
  fail "Suggests is not calcurse, khal and xmltv-util: $(field Suggests)"
# The shared C++ runtime, as Debian links it.
readelf -d "$root/usr/bin/KDL" | grep -q 'NEEDED.*libstdc++\.so' ||
  fail "the packaged KDL does not use the shared libstdc++"

echo "--- the unpacked program"
out=$("$root/usr/bin/KDL" --version) || fail "KDL --version failed"
[ "$out" = "KDL (Teleminder) $upstream" ] ||
  fail "KDL --version says '$out', the package is $version"

tv=$dir/tv
mkdir "$tv"
cp "$doc"/examples/* "$tv/"
cd "$tv" || exit 1
export SOURCE_DATE_EPOCH=1791072000  # the heading's date: 2026-10-04
"$root/usr/bin/kdl" schedule --month 2026-10 --to 39 >"$dir/schedule" 2>"$dir/schedule.err" ||
  fail "KDL schedule on the examples failed: $(cat "$dir/schedule.err")"
[ ! -s "$dir/schedule.err" ] || fail "KDL schedule wrote messages: $(cat "$dir/schedule.err")"
# October 2026 begins on a Thursday, so date 39 (the 8th of November) is a Sunday; the notes
# of SINGIN' IN THE RAIN (0.24 and 1.03 into the showing at 18:00) become clock times.
for line in "TELEMINDER VIEWING SCHEDULE                10-04-2026" "-- 1   THURSDAY --" \
  " 6:00pm  HB  SINGIN' IN THE RAIN" "Debbie Reynolds; 6:24" "\"Make 'Em Laugh\", 7:03 \"Singin'" \
  "-- 39   SUNDAY --" "CHANNEL SUMMARIES"; do
  grep -qF -- "$line" "$dir/schedule" || fail "the schedule of the examples lacks \"$line\""
done
(cd "$copy/samples" && "$built" schedule --month 2026-10 --to 39) 2>/dev/null |
  cmp -s - "$dir/schedule" || fail "the packaged KDL's schedule differs from the build's"
# The examples hold a listing to import (libxml2 is loaded from the system).
"$root/usr/bin/KDL" import-xmltv --dry-run --month 2026-10 --tz America/New_York listing.xml \
  >"$dir/import" 2>&1 || fail "KDL import-xmltv --dry-run on the examples failed: $(cat "$dir/import")"
grep -qF "Date 01 is 2026-10-01, a THURSDAY" "$dir/import" ||
  fail "the import of the examples' listing says: $(cat "$dir/import")"

echo "--- man -l"
for page in kdl.1.gz KDL.1.gz; do
  text=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -E UTF-8 -P cat \
    -l "$root/usr/share/man/man1/$page" 2>"$dir/man.err") || fail "man -l $page failed: $(cat "$dir/man.err")"
  [ ! -s "$dir/man.err" ] || fail "man -l $page warns: $(cat "$dir/man.err")"
  for part in "KDL, kdl - Teleminder" "SYNOPSIS" "FILES" "/usr/share/doc/kdl/examples"; do
    grep -qF -- "$part" <<<"$(sed 's/.\x08//g' <<<"$text")" || fail "man -l $page lacks \"$part\""
  done
done
echo "PASS: the Debian package $(basename "$deb")"
