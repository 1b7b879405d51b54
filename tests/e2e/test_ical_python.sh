#!/usr/bin/env bash
# python3-icalendar parses what `KDL export-ical` writes: the events with their floating start
# times, texts unescaped, UIDs all different; every line ends with CR LF and has at most 75
# octets.
source "$(dirname "$0")/ical_lib.sh"
"$ICAL_PYTHON" -c 'import icalendar' 2>/dev/null ||
  fail "the Python module icalendar is missing: install the Debian package python3-icalendar"
ical_init "$1"

NOIR=$ICAL_NOIR_NOTE LATE=$ICAL_LATE_NOTE "$ICAL_PYTHON" - <<'PY' || fail "python3-icalendar disagrees"
import datetime, os, sys
import icalendar

raw = open("tv.ics", "rb").read()
lines = raw.split(b"\r\n")
assert lines[-1] == b"", "the file ends with CR LF"
for n, line in enumerate(lines[:-1], 1):
    assert b"\n" not in line and b"\r" not in line, f"line {n} has a bare line end"
    assert len(line) <= 75, f"line {n} has {len(line)} octets"
    line.decode("utf-8")  # a fold never splits a character

cal = icalendar.Calendar.from_ical(raw)
assert str(cal["VERSION"]) == "2.0"
events = [(e.decoded("DTSTART"), str(e["SUMMARY"]), str(e.get("LOCATION", "")),
           str(e.get("DESCRIPTION", "")), str(e["UID"])) for e in cal.walk("VEVENT")]
want = [
    (datetime.datetime(2026, 12, 1, 19, 0), "CAFÉ NOIR", "", os.environ["NOIR"]),
    (datetime.datetime(2026, 12, 31, 23, 30), "LATE MOVIE", "Channel 5", os.environ["LATE"]),
    (datetime.datetime(2026, 12, 31, 23, 30), "LATE MOVIE", "Channel A", os.environ["LATE"]),
    (datetime.datetime(2027, 1, 1, 7, 0), "NEWS", "", ""),
]
got = [e[:4] for e in events]
if got != want:
    print("got:", *got, "expected:", *want, sep="\n", file=sys.stderr)
    sys.exit(1)
assert all(e[0].tzinfo is None for e in events), "start times are floating"
assert len({e[4] for e in events}) == 4, "UIDs differ"
for e in cal.walk("VEVENT"):
    assert e.decoded("DTSTAMP") == datetime.datetime(2026, 12, 22, 15, 30, tzinfo=datetime.timezone.utc)
PY
echo "PASS: python3-icalendar"
