#!/usr/bin/env bash
# Print (printer) while the printer file PRN cannot be written (here PRN is a directory, which
# stops writes even for root): the printer prompt blinks on row 25 after a beep and comes back
# on Return while PRN is still unwritable. Once it can be written, Return goes on: the listing
# ends on the screen and PRN holds the whole printed listing, heading first.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

PROMPT="Printer needs attention. Hit 'Return' when ready to continue or 'Esc' for menu."
HINT="Use arrow keys to move between and within menus; press 'Return' to select."
ALARM="fg=11 bg=4 blink"

# A library of three: a short data line, one of 150 characters (three printed lines), none.
LONG="Zulu warriors meet a small British garrison at Rorke's Drift, January 1879; battle at 0.40, the hospital burns at 1.05, dawn and the last charge."
while [ ${#LONG} -lt 150 ]; do LONG+="."; done
LONG=${LONG:0:150}
SHORT="Bogart and Bergman in wartime Morocco; the airport at 1.35."
e2e_write_records "$E2E_DIR/LIBFIL" "CASABLANCA" "$SHORT" "ZULU" "$LONG" "METROPOLIS" ""
cp "$E2E_DIR/LIBFIL" "$E2E_META/LIBFIL.before"
mkdir "$E2E_DIR/PRN"

day_before=$(date +%m-%d-%Y)
e2e_start
e2e_to_menu
e2e_keys Down Enter  # Use LIBRARY file
e2e_wait_row 3 "LIBFIL"
e2e_keys Right Right  # DISPLAY
e2e_wait_cell 6 71 "fg=4 bg=7"
e2e_keys Down Down
e2e_wait_cell 15 28 "fg=4 bg=7"
e2e_expect_row 15 "$(e2e_layout 25 "║" 27 " Print (printer)         " 54 "║")"

echo "--- the printer prompt, and Return while PRN still cannot be written"
e2e_keys Enter
e2e_wait_bells 1
e2e_wait_row 25 "$PROMPT"
e2e_expect_row 25 "$PROMPT"
e2e_expect_cell 25 1 "$ALARM"
e2e_expect_cell 25 79 "$ALARM"
heading=$(e2e_row 1)
case "$heading" in
  "$(e2e_layout 29 "TELEMINDER LIBRARY FILE" 68 "$day_before")") day=$day_before ;;
  *) day=$(date +%m-%d-%Y)
     e2e_expect_row 1 "$(e2e_layout 29 "TELEMINDER LIBRARY FILE" 68 "$day")" ;;
esac
e2e_expect_cell 1 29 "fg=15 bg=4"
e2e_keys Enter
e2e_wait_bells 2
e2e_wait_row 25 "$PROMPT"
[ -d "$E2E_DIR/PRN" ] || e2e_fail "PRN is no longer the directory it was"

echo "--- PRN can be written again: Return goes on with the print"
rmdir "$E2E_DIR/PRN"
e2e_keys Enter
e2e_wait_text "Press any key to continue."
e2e_expect_row 1 "$(e2e_layout 29 "TELEMINDER LIBRARY FILE" 68 "$day")"
e2e_expect_row 2 ""
e2e_expect_row 3 "$(e2e_layout 3 "CASABLANCA")"
e2e_expect_row 4 "$(e2e_layout 7 "$SHORT")"
e2e_expect_cell 4 7 "fg=6 bg=4"
e2e_expect_row 5 "$(e2e_layout 3 "ZULU")"
e2e_expect_row 6 "$(e2e_layout 7 "${LONG:0:73}")"
e2e_expect_row 7 "${LONG:73}"
e2e_expect_row 8 "$(e2e_layout 3 "METROPOLIS")"
e2e_expect_row 9 ""
e2e_expect_row 10 ""
e2e_expect_row 11 "  A total of  3  titles were printed."
e2e_expect_row 12 ""
e2e_expect_row 13 "$(e2e_layout 3 "Press any key to continue.")"
e2e_expect_row 25 ""
e2e_expect_cell 13 3 "fg=15 bg=4"

# The printed listing: the heading and an empty line, then each record after a line end (so a
# second empty line before the first); a record's first line is the title, " - " and the data
# up to column 80, each further line one blank and 79 characters; the last line ended too.
expected=$(
  printf '%s\n' "$(printf '%28s' '')TELEMINDER LIBRARY FILE$(printf '%16s' '')$day" "" ""
  printf '%s\n' "CASABLANCA - $SHORT"
  printf '%s\n' "ZULU - ${LONG:0:73}" " ${LONG:73:79}"
  printf '%s\n' "METROPOLIS - "
  printf x
)
printed=$(cat "$E2E_DIR/PRN"; printf x)
[ "$printed" = "$expected" ] || e2e_fail "PRN holds
$(cat -A "$E2E_DIR/PRN")
expected
$(printf '%s' "${expected%x}" | cat -A)"
cmp -s "$E2E_DIR/LIBFIL" "$E2E_META/LIBFIL.before" || e2e_fail "printing changed LIBFIL"

echo "--- a key: back to the DISPLAY menu with Print (printer) highlighted"
e2e_keys Space
e2e_wait_row 25 "$HINT"
e2e_expect_cell 6 71 "fg=4 bg=7"
e2e_expect_cell 15 28 "fg=4 bg=7"

echo "PASS: printer prompt"
