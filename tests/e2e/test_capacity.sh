#!/usr/bin/env bash
# CURRFIL at its capacity: 200 records are searched through like any file; once a 201st has
# been added (by another program), the next search ends KDL with the capacity message left on
# the terminal and exit status 3, and CURRFIL is not touched.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

HINT="Use arrow keys to move between and within menus; press 'Return' to select."

records=()
for i in $(seq 1 200); do records+=("TITLE $i" " $((i % 9 + 1))$(printf '%02d' $((i % 28 + 1)))2000"); done
e2e_write_records "$E2E_DIR/CURRFIL" "${records[@]}"

locate() {
  e2e_keys Enter
  e2e_wait_row 8 "Enter TITLE or other SEARCH TERM or 'RETURN' if done:"
  e2e_type "$1"
  e2e_keys Enter
}

e2e_start  # standard error on the terminal too
e2e_to_menu
e2e_keys Enter  # Use CURRENT TITLES file
e2e_wait_row 3 "CURRFIL"

echo "--- 200 records: searched to the end"
locate "NO SUCH TITLE"
e2e_wait_row 20 "Title not found."
e2e_expect_row 20 "$(e2e_layout 15 "Title not found.  Press any key to return to menu.")"
e2e_keys Space
e2e_wait_row 25 "$HINT"

echo "--- a 201st record: the capacity stop"
printf '%s\r\n%s\r\n' "TITLE 201" " 3150900" >>"$E2E_DIR/CURRFIL"
cp "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.before"
bells=$(e2e_bells)
locate "NO SUCH TITLE"
status=$(e2e_wait_exit)
[ "$status" = 3 ] || e2e_fail "exit status '$status' after the capacity stop, expected 3"
e2e_wait_bells $((bells + 1))
# The last screen is shown again whole, in its colours, and the report on standard error and the
# shell's next line come below it, never over it: 25 rows and two lines scroll the pane by three.
e2e_expect_row 5 "$(e2e_layout 3 "Enter TITLE or other SEARCH TERM or 'RETURN' if done: NO SUCH TITLE")"
e2e_expect_row 11 ""
e2e_expect_row 12 "$(e2e_layout 18 "Your CURRFIL exceeds capacity ( 200 titles).")"
e2e_expect_row 13 ""
e2e_expect_row 14 "  Contact program author with above error message and the desired capacity of"
e2e_expect_row 15 "  your CURRENT TITLES file for a modified program.  Returning to DOS now."
e2e_expect_row 16 ""
e2e_expect_row 17 ""
e2e_expect_cell 12 18 "fg=11 bg=4"  # the message in yellow on the screen's blue
e2e_expect_cell 16 40 "fg=7 bg=4"
e2e_expect_cell 22 80 "fg=7 bg=4"   # the screen's last row
e2e_expect_row 23 "KDL: CURRFIL holds more than 200 titles, the most this program allows."
e2e_expect_row 24 "$E2E_STATUS_MARK 3"
e2e_has_text "Title not found." && e2e_fail "the full file was also reported as searched"
cmp -s "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.before" || e2e_fail "the capacity stop changed CURRFIL"

echo "PASS: capacity"
