#!/usr/bin/env bash
# The subcommands' outputs when they cannot be written whole:
#  - `KDL schedule | head` and `KDL export-ical | head` end as cat does when its reader goes:
#    nothing on standard error and the process ended by SIGPIPE (141), also when SIGPIPE came
#    in ignored, and so does `KDL export-ical -o /dev/stdout | head` (written straight); a full
#    device still gets a message and status 1;
#  - over a file-size limit (ulimit -f) import-xmltv and export-ical -o fail with "File too
#    large" and status 1 (not SIGXFSZ, 153), the file they replace kept as it was and nothing
#    left beside it; schedule and export-ical onto a file on standard output say so too;
#  - import-xmltv onto a pipe without a reader keeps its rule: a message, status 1, CURRFIL
#    as it was.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$E2E_DIR" || exit 1

# 25 titles on dates 01 to 20 (25 showings a date, the most the schedule prints: no warning),
# each with a note of four lines: about 140 KB of schedule and 200 KB of calendar, far more than
# a pipe holds.
note=$(printf 'Scenes at 0.10 and 0.20 and 0.30, a chase at 0.40 and more at 0.50 %.0s' 1 2 3)
for i in $(seq 1 25); do
  printf 'TITLE %s\r\n' "$i"
  for d in $(seq -w 1 20); do printf ' 5%s%02d%02d' "$d" $((i % 24)) $((i * 2 % 60)); done
  printf '\r\n'
done >CURRFIL
for i in $(seq 1 25); do printf 'TITLE %s\r\n%s\r\n' "$i" "${note:0:254}"; done >LIBFIL
"$E2E_BIN" schedule --month 2026-10 >"$E2E_META/whole" 2>"$E2E_META/err" ||
  e2e_fail "the schedule: status $?: $(cat "$E2E_META/err")"
[ ! -s "$E2E_META/err" ] || e2e_fail "the schedule warned: $(cat "$E2E_META/err")"
[ "$(wc -c <"$E2E_META/whole")" -gt 100000 ] || e2e_fail "the schedule is too small for the test"

for command in schedule export-ical "export-ical -o /dev/stdout"; do
  for inherited in default ignored; do
    echo "--- $command | head, SIGPIPE $inherited when it starts"
    trap_pipe=""
    [ $inherited = ignored ] && trap_pipe="trap '' PIPE;"
    # shellcheck disable=SC2016
    bash -c "$trap_pipe"'"$1" '"$command"' --month 2026-10 2>"$2" | head >"$3"; echo "${PIPESTATUS[0]}" >"$4"' \
      _ "$E2E_BIN" "$E2E_META/err" "$E2E_META/head" "$E2E_META/status"
    [ "$(cat "$E2E_META/status")" = 141 ] ||
      e2e_fail "$command | head: status $(cat "$E2E_META/status"): $(cat "$E2E_META/err")"
    [ ! -s "$E2E_META/err" ] || e2e_fail "$command | head wrote: $(cat "$E2E_META/err")"
    [ "$(wc -l <"$E2E_META/head")" = 10 ] || e2e_fail "$command | head: head got $(cat "$E2E_META/head")"
  done
  [ "$command" = "export-ical -o /dev/stdout" ] && continue  # its own words below
  echo "--- $command onto a full device: a message and status 1"
  "$E2E_BIN" $command --month 2026-10 >/dev/full 2>"$E2E_META/err"
  status=$?
  [ "$status" = 1 ] || e2e_fail "$command >/dev/full: status $status"
  [ "$(cat "$E2E_META/err")" = "KDL $command: cannot write standard output: No space left on device" ] ||
    e2e_fail "$command >/dev/full: $(cat "$E2E_META/err")"
done

# Runs KDL under a file-size limit of $1 KiB with the rest as its arguments; the status in
# $E2E_META/status, standard output and error in $E2E_META/out and err.
limited() {
  local blocks=$1
  shift
  (ulimit -S -f "$blocks" && exec "$E2E_BIN" "$@") >"$E2E_META/out" 2>"$E2E_META/err"
  echo $? >"$E2E_META/status"
}
expect_too_large() {  # WHAT MESSAGE
  [ "$(cat "$E2E_META/status")" = 1 ] ||
    e2e_fail "$1: status $(cat "$E2E_META/status") (153 is SIGXFSZ): $(cat "$E2E_META/err")"
  grep -qxF "$2" "$E2E_META/err" || e2e_fail "$1: $(cat "$E2E_META/err")"
}
only_files() {  # WHAT NAMES...: the directory holds exactly these files
  local what=$1
  shift
  [ "$(ls -A | sort | tr '\n' ' ')" = "$(printf '%s\n' "$@" | sort | tr '\n' ' ')" ] ||
    e2e_fail "$what: the directory holds $(ls -A | tr '\n' ' ')"
}

echo "--- export-ical -o over the limit: the old calendar stays"
printf 'the old calendar\r\n' >tv.ics
limited 64 export-ical --month 2026-10 -o tv.ics
expect_too_large "export-ical -o" "KDL export-ical: cannot write tv.ics: File too large"
[ "$(cat tv.ics)" = $'the old calendar\r' ] || e2e_fail "tv.ics changed: $(head -c 200 tv.ics)"
only_files "export-ical -o" CURRFIL LIBFIL tv.ics
limited unlimited export-ical --month 2026-10 -o tv.ics
[ "$(cat "$E2E_META/status")" = 0 ] || e2e_fail "export-ical -o without a limit: $(cat "$E2E_META/err")"
[ "$(wc -c <tv.ics)" -gt 65536 ] || e2e_fail "the calendar fits under the limit: the test shows nothing"

echo "--- schedule and export-ical onto a file on standard output over the limit"
for command in schedule export-ical; do
  limited 64 $command --month 2026-10 --to 20
  expect_too_large "$command >file" "KDL $command: cannot write standard output: File too large"
done

echo "--- import-xmltv over the limit: CURRFIL stays as it was"
mkdir import && cd import || exit 1
cp "$here/samples/CURRFIL" "$here/samples/MONTH" "$here/samples/LIBFIL" "$here/samples/CHANNELS" "$here/samples/listing.xml" .
cp CURRFIL "$E2E_META/CURRFIL.before"
[ "$(wc -c <CURRFIL)" -gt 2048 ] || e2e_fail "the sample CURRFIL is under the limit: the test shows nothing"
limited 2 import-xmltv --month 2026-10 --tz America/New_York listing.xml
expect_too_large "import-xmltv" "KDL import-xmltv: cannot write CURRFIL: File too large; CURRFIL is as it was"
cmp -s CURRFIL "$E2E_META/CURRFIL.before" || e2e_fail "import-xmltv over the limit changed CURRFIL"
only_files "import-xmltv" CHANNELS CURRFIL KDL.LCK LIBFIL MONTH listing.xml
limited unlimited import-xmltv --month 2026-10 --tz America/New_York listing.xml
[ "$(cat "$E2E_META/status")" = 0 ] || e2e_fail "import-xmltv without a limit: $(cat "$E2E_META/err")"
cmp -s CURRFIL "$E2E_META/CURRFIL.before" && e2e_fail "import-xmltv without a limit wrote nothing"

echo "--- import-xmltv onto a pipe without a reader: a message, status 1, nothing written"
cp "$E2E_META/CURRFIL.before" CURRFIL
# A pipe whose only reader (opened with its writer) is closed before KDL writes.
mkfifo "$E2E_META/fifo"
exec 4<>"$E2E_META/fifo" 5>"$E2E_META/fifo"
exec 4<&-
"$E2E_BIN" import-xmltv --month 2026-10 --tz America/New_York listing.xml >&5 2>"$E2E_META/err"
status=$?
exec 5>&-
[ "$status" = 1 ] || e2e_fail "import-xmltv onto a closed pipe: status $status: $(cat "$E2E_META/err")"
grep -qxF "KDL import-xmltv: cannot write standard output: Broken pipe" "$E2E_META/err" ||
  e2e_fail "import-xmltv onto a closed pipe: $(cat "$E2E_META/err")"
cmp -s CURRFIL "$E2E_META/CURRFIL.before" || e2e_fail "import-xmltv onto a closed pipe wrote CURRFIL"

echo "PASS: subcommand outputs"
