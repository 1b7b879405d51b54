# Shared by the calendar client tests: a month of showings written by `KDL export-ical` for
# the clients to import, and the check that a client is installed.
#
#   source "$(dirname "$0")/ical_lib.sh"
#   ical_init "$1"       # the KDL binary; makes ICAL_DIR with CURRFIL, LIBFIL and tv.ics
#   ical_need calcurse calcurse
#
# The month is December 2026 (SOURCE_DATE_EPOCH fixes DTSTAMP): CAFÉ NOIR on the 1st at 19:00,
# with a note of more than one folded line and a two-octet character at the fold; LATE MOVIE on
# the 31st at 23:30 on channels 5 and A, its note holding commas, a semicolon, a backslash and
# an é, with scene times that cross midnight (0.45 and 1.10 are 12:15 and 12:40); NEWS on date
# 32, the 1st of January 2027, at 07:00 without a channel or a note.

set -u
export LC_ALL=C.UTF-8 TZ=UTC

fail() { echo "FAIL: $*" >&2; exit 1; }

ical_need() {  # COMMAND PACKAGE
  command -v "$1" >/dev/null || fail "$1 is not installed: install the Debian package $2"
}

# The system's Python, where Debian's python3-icalendar is (a python3 of another install may
# come first on PATH).
ICAL_PYTHON=/usr/bin/python3
[ -x "$ICAL_PYTHON" ] || ICAL_PYTHON=python3

ical_init() {
  local bin=${1:-}
  [ -x "$bin" ] || fail "no KDL binary given (got '$bin')"
  bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
  ical_need "$ICAL_PYTHON" python3
  ICAL_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kdl-ical.XXXXXX")
  trap 'rm -rf "$ICAL_DIR"' EXIT
  cd "$ICAL_DIR" || exit 1
  "$ICAL_PYTHON" - <<'PY'
def record(title, data):
    return title + b"\r\n" + data + b"\r\n"
# 62 characters, then code page 437 0x82 (é): after "DESCRIPTION:" the é takes octets 75 and
# 76, so the fold comes before it.
noir = b"Noir of the forties remade twice: final scene at 0.50 in a caf\x82 au lit, 0.55."
assert noir.index(b"\x82") == 62
open("CURRFIL", "wb").write(
    record(b"LATE MOVIE", b" 5312330 A312330") + record(b"NEWS", b" 320700")
    + record(b"CAF\x90 NOIR", b" 011900"))
open("LIBFIL", "wb").write(
    record(b"LATE MOVIE", b"Chase at 0.45, a duel at 1.10; the Caf\x82 \\ scene, then the credits roll.")
    + record(b"CAF\x90 NOIR", noir))
PY
  SOURCE_DATE_EPOCH=1797953400 "$bin" export-ical --month 2026-12 -o tv.ics 2>err ||
    fail "export-ical ended with status $?: $(cat err)"
  [ ! -s err ] || fail "export-ical warned: $(cat err)"
}

# The notes as the schedule writes them, for the checks.
ICAL_NOIR_NOTE="Noir of the forties remade twice: final scene at 7:50 in a café au lit, 7:55."
ICAL_LATE_NOTE='Chase at 12:15, a duel at 12:40; the Café \ scene, then the credits roll.'
