#!/usr/bin/env bash
# KDL import-xmltv as the real binary, without a terminal: the sample listing through a pipe,
# gzipped through a pipe, then a bad listing that changes nothing, a standard output that cannot
# be written, a zone that is a folder, an xz file, then a wrong command line.
set -u
bin=${1:?KDL binary}
samples=$(cd "$(dirname "$0")/../../samples" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/kdl-e2e.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v gzip >/dev/null || fail "gzip is missing (Debian package gzip)"

cp "$samples/CURRFIL" "$samples/MONTH" "$samples/LIBFIL" "$samples/CHANNELS" .
import() { TZ=America/New_York "$bin" import-xmltv --month=2026-10 "$@" </dev/null; }

# From standard input: one showing fewer than the sample test (no --title), the rest the same.
"$bin" import-xmltv --month=2026-10 --tz=America/New_York - <"$samples/listing.xml" \
  >out 2>err || fail "pipe: status $?: $(cat err)"
grep -q '^Showings added: *11$' out || fail "pipe: $(cat out)"
grep -q '^Already present: *0$' out || fail "pipe: $(cat out)"
grep -q '^Records to write: *7 (6 changed, 1 new)$' out || fail "pipe: $(cat out)"
[ "$(tail -1 out)" = "CURRFIL written." ] || fail "pipe: the last line: $(cat out)"
tail -2 CURRFIL | grep -q $'^ 11092300 11101000\r$' || fail "pipe: the new record is not at the end"
cp CURRFIL after-first

# The same listing gzipped, read from a pipe: nothing new, nothing rewritten.
gzip -c "$samples/listing.xml" | TZ=America/New_York "$bin" import-xmltv --month 2026-10 - \
  >out 2>err || fail "gzip: status $?: $(cat err)"
grep -q '^Showings added: *0$' out || fail "gzip: $(cat out)"
# The eleven showings added before are present; the sample's Third Man is listed three times.
grep -q '^Already present: *11$' out || fail "gzip: $(cat out)"
grep -q '^Duplicates in the listing: *2$' out || fail "gzip: $(cat out)"
cmp -s CURRFIL after-first || fail "gzip: CURRFIL changed"

# Gzipped with bytes after the compressed data: read, with a warning naming the input.
{ gzip -c "$samples/listing.xml"; echo junk; } |
  TZ=America/New_York "$bin" import-xmltv --month=2026-10 --dry-run - >out 2>err ||
  fail "gzip and junk: status $?: $(cat err)"
grep -q '^Already present: *11$' out || fail "gzip and junk: $(cat out)"
grep -qxF "KDL import-xmltv: warning: (standard input): what follows the compressed data was ignored" \
  err || fail "gzip and junk: $(cat err)"

# A listing cut short: status 1, FILE:LINE in the message, CURRFIL as it was.
head -c 3000 "$samples/listing.xml" >short.xml
import short.xml >out 2>err
status=$?
[ "$status" -eq 1 ] || fail "cut short: status $status"
grep -q '^KDL import-xmltv: short.xml:[0-9][0-9]*: ' err || fail "cut short: $(cat err)"
[ ! -s out ] || fail "cut short: a report was written: $(cat out)"
cmp -s CURRFIL after-first || fail "cut short: CURRFIL changed"

# Standard output on /dev/full or closed: the report cannot be written, so CURRFIL is not.
sed 's/20261025/20261026/' "$samples/listing.xml" >later.xml
for where in full closed; do
  if [ $where = full ]; then import later.xml >/dev/full 2>err; else import later.xml >&- 2>err; fi
  status=$?
  [ "$status" -eq 1 ] || fail "stdout $where: status $status: $(cat err)"
  grep -q '^KDL import-xmltv: cannot write standard output: ' err || fail "stdout $where: $(cat err)"
  cmp -s CURRFIL after-first || fail "stdout $where: CURRFIL changed"
done
grep -qx 'KDL import-xmltv: cannot write standard output: No space left on device' <(
  import later.xml 2>&1 >/dev/full) || fail "/dev/full: not the system's words"

# A zone that is a folder, in TZ: a wrong command line, nothing written.
TZ=Europe "$bin" import-xmltv --month=2026-10 later.xml >out 2>err </dev/null
[ $? -eq 2 ] || fail "TZ=Europe: status"
grep -q '^KDL import-xmltv: TZ names a time zone that the system does not know' err ||
  fail "TZ=Europe: $(cat err)"
cmp -s CURRFIL after-first || fail "TZ=Europe: CURRFIL changed"

# A listing compressed with xz (known by its first bytes): how to unpack it into the import.
printf '\3757zXZ\0\0\4rest' >listing.xml.xz
import listing.xml.xz >out 2>err
[ $? -eq 1 ] || fail "xz: status"
grep -qxF 'KDL import-xmltv: listing.xml.xz is compressed with xz, which is not read here: unpack it into the import, as in  xz -dc listing.xml.xz | KDL import-xmltv -' \
  err || fail "xz: $(cat err)"

# A missing file and a wrong option.
import missing.xml >out 2>err
[ $? -eq 1 ] || fail "missing file: status"
grep -q '^KDL import-xmltv: cannot open missing.xml: No such file or directory$' err ||
  fail "missing file: $(cat err)"
import --bogus short.xml >out 2>err
[ $? -eq 2 ] || fail "wrong option: status"
[ "$(wc -l <err)" -eq 1 ] || fail "wrong option: $(cat err)"
grep -q "^KDL import-xmltv: unknown option '--bogus' (usage: KDL import-xmltv" err ||
  fail "wrong option: $(cat err)"
cmp -s CURRFIL after-first || fail "CURRFIL changed"
# A progress line while a large listing is read, only when standard error is a terminal.
command -v script >/dev/null || fail "script is missing (Debian package util-linux)"
python3 "$(dirname "$0")/../../bench/make_xmltv.py" big.xml --channels 12 --days 8
"$bin" import-xmltv --dry-run --month=2026-12 --tz=UTC big.xml >out 2>err </dev/null ||
  fail "big listing: status $?"
! grep -aq 'reading' err || fail "progress without a terminal: $(cat err)"
script -qec "'$bin' import-xmltv --dry-run --month=2026-12 --tz=UTC big.xml 2>&1 >/dev/null" \
  /dev/null </dev/null >tty.out || fail "big listing on a terminal: status $?"
grep -aq $'\rKDL import-xmltv: reading big.xml: [0-9]*%' tty.out || fail "no progress: $(cat -A tty.out)"
# WANTED: a line that cannot be read stops the import (status 2, FILE:LINE), nothing written;
# the samples' rules listed with what they take, and nothing written either.
printf 'Casablanca first=2\nLaw & Order days=SAT\n' >WANTED
import "$samples/listing.xml" >out 2>err
[ $? -eq 2 ] || fail "bad WANTED: status"
grep -qxF 'KDL import-xmltv: WANTED:2: a title of several words is written in quotes when options follow it: "Law & Order" days=SAT' \
  err || fail "bad WANTED: $(cat err)"
cmp -s CURRFIL after-first || fail "bad WANTED: CURRFIL changed"
cp "$samples/WANTED" WANTED
import --list-rules "$samples/listing.xml" >out 2>err || fail "--list-rules: status $?: $(cat err)"
grep -qxF 'WANTED:7: key "columbo", stored as COLUMBO (a title of its own, not in LIBFIL); takes 3 programmes' \
  out || fail "--list-rules: $(cat out)"
grep -qxF '5 rules; every showing of a title that no rule names is taken.' out ||
  fail "--list-rules: $(cat out)"
cmp -s CURRFIL after-first || fail "--list-rules: CURRFIL changed"
echo "PASS: import-xmltv"
