#!/usr/bin/env bash
# The full-screen KDL settles a MONTH.new, left by a rewrite of CURRFIL and MONTH that was cut
# short, once it holds the lock and before anything touches CURRFIL: it completes the note (MONTH
# takes its month) when CURRFIL is the file it describes, and removes it otherwise. A note it
# cannot complete (MONTH is a directory) keeps it from starting, with a line that says why.
# Then Clear file on CURRFIL, through the menus, removes MONTH.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
command -v python3 >/dev/null || e2e_fail "this test needs python3 (Debian package python3)"

e2e_write_records "$E2E_DIR/CURRFIL" "TWILIGHT ZONE" " 5321930"

# note MONTH FILE: the note of a rewrite that made FILE CURRFIL, in MONTH (FNV-1a, 64 bits).
note() {
  python3 - "$1" "$2" <<'EOF'
import sys
data = open(sys.argv[2], "rb").read()
h = 14695981039346656037
for b in data:
    h = ((h ^ b) * 1099511628211) % (1 << 64)
sys.stdout.write("%s\nCURRFIL %d %016x\n" % (sys.argv[1], len(data), h))
EOF
}

quit() {
  e2e_to_menu
  e2e_keys Up Enter  # Up from the first item of SETUP wraps to Quit
  local status
  status=$(e2e_wait_exit)
  [ "$status" = 0 ] || e2e_fail "Quit ended with status $status"
}

echo "--- a note that describes CURRFIL: completed"
printf '2027-01\n' >"$E2E_DIR/MONTH"
note 2027-02 "$E2E_DIR/CURRFIL" >"$E2E_DIR/MONTH.new"
e2e_start
e2e_wait_text "Press any key to continue."
[ "$(cat "$E2E_DIR/MONTH")" = 2027-02 ] || e2e_fail "MONTH holds '$(cat "$E2E_DIR/MONTH")'"
[ ! -e "$E2E_DIR/MONTH.new" ] || e2e_fail "MONTH.new is still there"
quit

echo "--- a note of a CURRFIL that never took its place: removed"
cp "$E2E_DIR/CURRFIL" "$E2E_META/old"
e2e_write_records "$E2E_META/new" "TWILIGHT ZONE" " 5011930"
note 2027-03 "$E2E_META/new" >"$E2E_DIR/MONTH.new"
e2e_start
e2e_wait_text "Press any key to continue."
[ "$(cat "$E2E_DIR/MONTH")" = 2027-02 ] || e2e_fail "MONTH holds '$(cat "$E2E_DIR/MONTH")'"
[ ! -e "$E2E_DIR/MONTH.new" ] || e2e_fail "MONTH.new is still there"
cmp -s "$E2E_DIR/CURRFIL" "$E2E_META/old" || e2e_fail "CURRFIL changed"
quit

echo "--- a note that cannot be completed: KDL does not start"
rm "$E2E_DIR/MONTH" && mkdir "$E2E_DIR/MONTH"
note 2027-03 "$E2E_DIR/CURRFIL" >"$E2E_DIR/MONTH.new"
E2E_STDERR=$E2E_META/err e2e_start
status=$(e2e_wait_exit)
[ "$status" = 1 ] || e2e_fail "exit status $status, expected 1"
err=$(cat "$E2E_META/err")
case "$err" in
  "KDL: MONTH.new, left by a rewrite of CURRFIL that was cut short, cannot be settled: MONTH is a directory"*) ;;
  *) e2e_fail "standard error was '$err'" ;;
esac
e2e_has_text "T E L E M I N D E R" && e2e_fail "the screen was drawn"
[ -e "$E2E_DIR/MONTH.new" ] || e2e_fail "MONTH.new was removed"
rmdir "$E2E_DIR/MONTH"

echo "--- Clear file on CURRFIL removes MONTH"
printf '2027-03\n' >"$E2E_DIR/MONTH"  # the note is completed at the start
E2E_STDERR= e2e_start
e2e_to_menu
e2e_keys Enter  # Use CURRENT TITLES file
e2e_wait_text "USING:      CURRFIL"
e2e_keys Right Up Enter  # MODIFY, up from its first item to Clear file
e2e_wait_text "Do you want to continue? (Enter Y or N):"
e2e_type y
e2e_wait_text "CURRFIL cleared.  Press any key to return to menu."
[ ! -s "$E2E_DIR/CURRFIL" ] || e2e_fail "CURRFIL was not emptied"
[ ! -e "$E2E_DIR/MONTH" ] || e2e_fail "MONTH is still there: $(cat "$E2E_DIR/MONTH")"
[ ! -e "$E2E_DIR/MONTH.new" ] || e2e_fail "MONTH.new is still there"
e2e_keys Space
echo "PASS"
