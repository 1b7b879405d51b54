#!/usr/bin/env bash
# A file rewritten by KDL survives a power cut in its new form: the rewritten CURRFIL is synced,
# renamed into place, and then its directory is synced, so the rename itself reaches the disk.
# The same for the calendar that `export-ical -o FILE` writes over an old one. Seen in the
# system calls of the real program (traced with strace) on real files.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

command -v strace >/dev/null ||
  e2e_fail "strace is needed to see KDL's system calls: install the Debian package strace"

HINT="Use arrow keys to move between and within menus; press 'Return' to select."
e2e_write_records "$E2E_DIR/CURRFIL" "ZORRO" " 5120800" "ALIEN" " 5130900" "MASH" ""

# KDL runs under strace. LeakSanitizer cannot look at a traced process, so it is left out here.
TRACE="$E2E_META/trace"
real_bin=$E2E_BIN
E2E_BIN="$E2E_META/traced-kdl"
cat >"$E2E_BIN" <<WRAPPER
#!/usr/bin/env bash
export ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}detect_leaks=0"
exec strace -f -y -qq -s 256 -o $(printf '%q' "$TRACE") \
  -e trace=rename,renameat,renameat2,fsync,fdatasync -- $(printf '%q' "$real_bin") "\$@"
WRAPPER
chmod +x "$E2E_BIN"

e2e_start
e2e_to_menu
e2e_keys Enter  # Use CURRENT TITLES file
e2e_wait_row 3 "CURRFIL"
e2e_keys Right Down  # MODIFY, Alphabetize file
e2e_wait_cell 13 28 "fg=4 bg=7"  # highlighted
e2e_keys Enter
e2e_wait_row 10 "CURRFIL alphabetized."
e2e_keys Space
e2e_wait_row 25 "$HINT"
e2e_keys Left Left Up Enter  # SETUP, Quit and return to DOS
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "KDL ended with status '$status', expected 0"

expected=$(printf 'ALIEN\r\n 5130900\r\nMASH\r\n\r\nZORRO\r\n 5120800\r\n')
[ "$(cat "$E2E_DIR/CURRFIL")" = "$expected" ] || e2e_fail "CURRFIL was not alphabetized"

# durable TRACE NEW TARGET: in the calls traced, each rename of a new file (its name matches the
# extended regular expression NEW) onto TARGET, in the directory, comes after the new file was
# synced and is followed by a sync of the directory; there is at least one. strace -y shows
# every descriptor with the path it stands for.
dir=$(cd "$E2E_DIR" && pwd -P)
durable() {
  NEW="^($2)\$" awk -v dir="$dir" -v target="$3" '
    function base(path) { sub(/.*\//, "", path); return path }
    /^[0-9]+ +rename/ {
      split($0, quoted, "\"")  # the two paths are the 2nd and 4th pieces
      if (base(quoted[2]) !~ ENVIRON["NEW"] || base(quoted[4]) != target) next
      if (!(base(quoted[2]) in synced)) { print "the new " target " was renamed before it was synced"; bad = 1 }
      if (pending) { print "a second rename came before the directory was synced"; bad = 1 }
      renames++; pending = 1; split("", synced); next
    }
    /^[0-9]+ +f(data)?sync\(/ && / = 0$/ && match($0, /<[^>]*>\)/) {
      path = substr($0, RSTART + 1, RLENGTH - 3)
      if (path == dir) pending = 0
      else if (index(path, dir "/") == 1) synced[substr(path, length(dir) + 2)] = 1
    }
    END {
      if (renames == 0) { print target " was never renamed into place"; bad = 1 }
      if (pending) { print "the directory was not synced after the rename"; bad = 1 }
      exit bad
    }' "$1" && return 0
  echo "--- the system calls traced:" >&2
  cat "$1" >&2
  return 1
}

durable "$TRACE" 'CURRFIL\.new' CURRFIL || e2e_fail "the rewrite of CURRFIL is not durable"

echo "--- export-ical -o over an old calendar"
printf 'the old calendar\n' >"$E2E_DIR/tv.ics"
(cd "$E2E_DIR" && "$E2E_BIN" export-ical --month 2026-12 -o tv.ics 2>"$E2E_META/export.err")
status=$?
[ "$status" = 0 ] || e2e_fail "export-ical ended with status $status: $(cat "$E2E_META/export.err")"
[ "$(head -1 "$E2E_DIR/tv.ics")" = $'BEGIN:VCALENDAR\r' ] ||
  e2e_fail "tv.ics is not the new calendar: $(head -3 "$E2E_DIR/tv.ics")"
# The new calendar is written beside the old one under a hidden name of its own.
durable "$TRACE" '\.tv\.ics\.[A-Za-z0-9]+' tv.ics || e2e_fail "the new tv.ics is not durable"

echo "PASS: directory sync"
