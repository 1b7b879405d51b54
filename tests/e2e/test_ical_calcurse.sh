#!/usr/bin/env bash
# calcurse imports what `KDL export-ical` writes, skipping nothing, and lists every showing at
# its local time with its note.
source "$(dirname "$0")/ical_lib.sh"
ical_need calcurse calcurse
ical_init "$1"

mkdir cal
calcurse -D cal -C cal -i tv.ics >report 2>&1 || fail "calcurse -i ended with status $?: $(cat report)"
grep -q "4 apps / 0 events / 0 todos / 0 skipped" report || fail "calcurse's report: $(cat report)"

calcurse -D cal -C cal -Q --from 12/01/2026 --days 40 --format-apt '%S %m|%N\n' >list 2>&1 ||
  fail "calcurse -Q ended with status $?: $(cat list)"
# Each appointment: its start and title, then its note (the description and the location).
got=$(tr -d '\t' <list | grep -v '^$')
want="12/01/26:
19:00 CAFÉ NOIR|$ICAL_NOIR_NOTE
12/31/26:
23:30 LATE MOVIE|$ICAL_LATE_NOTE
-- 
Location: Channel 5
23:30 LATE MOVIE|$ICAL_LATE_NOTE
-- 
Location: Channel A
01/01/27:
07:00 NEWS|No note file found"
[ "$got" = "$want" ] || fail "calcurse lists:
$got
expected:
$want"
echo "PASS: calcurse"
