#!/usr/bin/env bash
# khal imports what `KDL export-ical` writes (with a configuration of its own) and lists every
# showing at its local time, on its channel, with its note.
source "$(dirname "$0")/ical_lib.sh"
ical_need khal khal
ical_init "$1"

mkdir tv
cat >config <<CONF
[calendars]
[[tv]]
path = $ICAL_DIR/tv
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
local_timezone = UTC
default_timezone = UTC
[sqlite]
path = $ICAL_DIR/khal.db
CONF
export XDG_CONFIG_HOME=$ICAL_DIR XDG_DATA_HOME=$ICAL_DIR  # nothing of the user's own
khal -c config import --batch -a tv tv.ics >report 2>&1 || fail "khal import ended with status $?: $(cat report)"
[ "$(ls tv | wc -l)" -eq 4 ] || fail "khal stored $(ls tv | wc -l) events, expected 4: $(cat report)"

# --once: khal gives an event without an end an hour, so the 23:30 showings reach into the
# next day, where it would list them again.
khal -c config list --once --format '{start} {title} [{location}] {description}' 2026-12-01 40d >list 2>&1 ||
  fail "khal list ended with status $?: $(cat list)"
got=$(grep -v -e '^Tuesday' -e '^Thursday' -e '^Friday' list)
want="2026-12-01 19:00 CAFÉ NOIR [] $ICAL_NOIR_NOTE
2026-12-31 23:30 LATE MOVIE [Channel 5] $ICAL_LATE_NOTE
2026-12-31 23:30 LATE MOVIE [Channel A] $ICAL_LATE_NOTE
2027-01-01 07:00 NEWS [] "
[ "$got" = "$want" ] || fail "khal lists:
$got
expected:
$want"
echo "PASS: khal"
