#!/usr/bin/env bash
# `KDL export-ical -o FILE` as the shell's `>` would write FILE, but whole or not at all:
#  - a descriptor of the process is written through itself: `-o /dev/stdout >> log` appends to
#    log, and so does `-o /dev/fd/3 3>> log`;
#  - a file that the user may not write is refused with status 1 and the system's words, as
#    `>` refuses it (as root the case runs as user 65534);
#  - SIGINT, SIGTERM or SIGHUP at any moment of a large export leave no temporary file, and the
#    file is the old one or the whole new calendar; the process dies of the signal (128 + N).
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
bin=${1:-}
[ -x "$bin" ] || fail "no KDL binary given (got '$bin')"
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
dir=$(mktemp -d "${TMPDIR:-/tmp}/kdl-ical-output.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
export TZ=UTC LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=1790000000  # the same DTSTAMP every run

printf 'NEWS\r\n 5011900\r\n' >CURRFIL
printf 'NEWS\r\nThe news at 0.10.\r\n' >LIBFIL
"$bin" export-ical --month 2026-12 >expected.ics || fail "export-ical to standard output failed"

echo "--- a descriptor is written through itself"
echo "earlier lines" >log
"$bin" export-ical --month 2026-12 -o /dev/stdout >>log || fail "-o /dev/stdout failed"
"$bin" export-ical --month 2026-12 -o /dev/fd/3 3>>log || fail "-o /dev/fd/3 failed"
{ echo "earlier lines"; cat expected.ics expected.ics; } | cmp -s - log ||
  fail "-o /dev/stdout >> log did not append the calendar to log"
ls -A | grep -q '^\.log\.' && fail "a temporary file was left beside log"

echo "--- a file the user may not write is refused"
mkdir shared
cp CURRFIL LIBFIL shared/
echo "my old calendar" >shared/mine.ics
chmod 0444 shared/mine.ics
as_user=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || fail "setpriv is needed to run as another user: install the Debian package util-linux"
  chown -R 65534:65534 shared
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
status=0
(cd shared && "${as_user[@]}" "$bin" export-ical --month 2026-12 -o mine.ics 2>../err) || status=$?
[ "$status" = 1 ] || fail "a read-only -o file: status $status, expected 1"
[ "$(cat err)" = "KDL export-ical: cannot write mine.ics: Permission denied" ] ||
  fail "a read-only -o file: the message was '$(cat err)'"
[ "$(cat shared/mine.ics)" = "my old calendar" ] || fail "the read-only file was replaced"
[ "$(ls -A shared | tr '\n' ' ')" = "CURRFIL LIBFIL mine.ics " ] ||
  fail "something was left beside the read-only file: $(ls -A shared)"

echo "--- ending signals at random moments of a large export"
python3 - "$bin" <<'PY' || fail "an interrupted export left something behind"
import os, random, signal, subprocess, sys, time

binary = sys.argv[1]
os.makedirs("big")
os.chdir("big")
titles, notes = [], []
for t in range(200):
    tokens = " ".join("%d%02d%02d%02d" % ((t * 20 + s) % 9 + 1, (t * 20 + s) % 31 + 1,
                                          (t * 20 + s) % 24, t % 60) for s in range(20))
    titles.append(b"SERIES %d\r\n %s\r\n" % (t, tokens.encode()))
    notes.append(b"SERIES %d\r\nPart one at 0.10, the end at 1.20, with %s\r\n" % (t, b"x" * 200))
open("CURRFIL", "wb").write(b"".join(titles))
open("LIBFIL", "wb").write(b"".join(notes))
command = [binary, "export-ical", "--month", "2026-12", "-o", "tv.ics"]
whole = subprocess.run(command[:-2], capture_output=True, check=True).stdout
assert len(whole) > 1_000_000
start = time.monotonic()
subprocess.run(command, check=True)
duration = time.monotonic() - start
random.seed(2026)
old = b"the old calendar\r\n"
problems = []
ended = 0
for n in range(60):
    open("tv.ics", "wb").write(old)
    signo = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)[n % 3]
    run = subprocess.Popen(command)
    time.sleep(random.uniform(0, duration * 1.2))
    run.send_signal(signo)
    status = run.wait()
    if status == -signo:
        ended += 1
    elif status != 0:
        problems.append(f"run {n}: status {status}")
    left = sorted(set(os.listdir(".")) - {"CURRFIL", "LIBFIL", "tv.ics"})
    if left:
        problems.append(f"run {n} ({signal.Signals(signo).name}): left {left}")
        for name in left:
            os.unlink(name)
    contents = open("tv.ics", "rb").read()
    if contents not in (old, whole):
        problems.append(f"run {n}: tv.ics holds {len(contents)} bytes, neither old nor whole")
print(f"{ended} of 60 exports ended by their signal", file=sys.stderr)
if ended < 10:
    problems.append("too few signals came during an export to tell anything")
if problems:
    print(*problems, sep="\n", file=sys.stderr)
    sys.exit(1)
PY

echo "PASS: export-ical -o"
