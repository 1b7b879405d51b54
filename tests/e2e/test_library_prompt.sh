#!/usr/bin/env bash
# Generate TV schedule while LIBFIL is missing: after a beep the three-line library prompt
# stands on rows 22 to 24; a key without a meaning is ignored, R tries again (the prompt is
# blanked, the screen scrolls, and the prompt comes back with another beep), C goes on without
# the library to the whole schedule and its channel summary. A second schedule is left with M.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

HINT="Use arrow keys to move between and within menus; press 'Return' to select."
PROMPT1=$(e2e_layout 10 "There's a problem trying to read your library file (LIBFIL).")
PROMPT2=" Check disk/drive and hit 'R' to retry, 'C' to continue without using LIBFIL,"
PROMPT3=$(e2e_layout 25 "or 'M' to return to the menu.")

e2e_write_records "$E2E_DIR/CURRFIL" "MORNING NEWS" " 5010700 5020700" "LATE MOVIE" " AB012330"
cp "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.before"

expect_prompt() {
  e2e_expect_row 22 "$PROMPT1"
  e2e_expect_row 23 "$PROMPT2"
  e2e_expect_row 24 "$PROMPT3"
  e2e_expect_cell 22 10 "fg=11 bg=4 blink"
  e2e_expect_cell 23 2 "fg=11 bg=4"
  e2e_expect_cell 24 25 "fg=11 bg=4"
}

start_schedule() {  # from the SETUP menu with Generate TV schedule highlighted
  e2e_keys Enter
  e2e_wait_row 24 "Done: Press 'RETURN' to start schedule (printer ready?) or 'ESC' for menu."
  e2e_keys Up  # from line 1 to line 6
  e2e_wait_cell 24 1 "fg=11 bg=4 blink"
  e2e_keys Enter
}

e2e_start
e2e_to_menu
e2e_keys Down Down
e2e_wait_cell 15 28 "fg=4 bg=7"

echo "--- the library prompt, once CURRFIL has been read"
start_schedule
e2e_wait_bells 1
e2e_wait_row 24 "or 'M' to return to the menu."
expect_prompt
# The second prompt line scrolled the screen by one row: "Reading files:" is gone.
e2e_expect_row 1 ""
e2e_expect_row 2 "$(e2e_layout 5 "Current titles...")"
e2e_expect_row 4 "       This file includes 2 titles."
e2e_expect_row 7 "$(e2e_layout 5 "Library files...")"
e2e_expect_row 8 "$(e2e_layout 7 "The following titles in this schedule have entries in the LIBRARY file:")"
e2e_expect_row 9 ""

echo "--- a key without a meaning, then R while LIBFIL is still missing"
# x is ignored: the screen after R shows one retry (its beep is counted at the M below).
e2e_type x
e2e_type R
e2e_wait_bells 2
# Blanking the prompt ends at row 24, column 80 and scrolls; the new prompt scrolls again.
e2e_wait_row 2 "This file includes 2 titles."
expect_prompt
e2e_expect_row 1 ""
e2e_expect_row 5 "$(e2e_layout 5 "Library files...")"
e2e_expect_row 6 "$(e2e_layout 7 "The following titles in this schedule have entries in the LIBRARY file:")"
e2e_expect_row 21 ""

echo "--- C: the schedule without the library"
day=$(date +%m-%d-%Y)
e2e_type C
E2E_TIMEOUT=15 e2e_wait_row 1 "Composing schedule..."
e2e_expect_row 2 ""
e2e_expect_row 3 "    This file includes 3 showings of 2 titles."
E2E_TIMEOUT=15 e2e_wait_text "Schedule completed."
heading=$(e2e_layout 28 "TELEMINDER VIEWING SCHEDULE" 71 "$day")
[ "$(e2e_row 7)" = "$heading" ] || heading=$(e2e_layout 28 "TELEMINDER VIEWING SCHEDULE" 71 "$(date +%m-%d-%Y)")
for row in 1 2 3 4 5 6 8 9 10 13 14 18 19 22 24 25; do e2e_expect_row $row ""; done
e2e_expect_row 7 "$heading"
e2e_expect_row 11 "  TIME   CH   TITLE"
e2e_expect_row 12 "-------  --  ------------"
e2e_expect_row 15 "$(e2e_layout 13 " 1   WEDNESDAY")"
e2e_expect_row 16 " 7:00am   5  MORNING NEWS"
e2e_expect_row 17 "11:30pm  AB  LATE MOVIE"
e2e_expect_row 20 "$(e2e_layout 13 " 2   THURSDAY")"
e2e_expect_row 21 " 7:00am   5  MORNING NEWS"
e2e_expect_row 23 "$(e2e_layout 14 "Schedule completed.  Press any key for Channel Summaries.")"
e2e_expect_cell 7 28 "fg=15 bg=4"
e2e_expect_cell 15 14 "fg=15 bg=4"
e2e_expect_cell 16 2 "fg=7 bg=4"
e2e_keys Space
e2e_wait_text "Press any key to return to menu."
e2e_expect_row 16 "$(e2e_layout 32 "CHANNEL SUMMARIES")"
e2e_expect_row 18 "$(e2e_layout 25 "Titles in    Total showings  Scenes shown in")"
e2e_expect_row 19 "         Channel        this file     in this file    this schedule"
e2e_expect_row 20 "$(e2e_layout 13 5 29 1 45 2 61 0)"
e2e_expect_row 21 "$(e2e_layout 12 AB 29 1 45 1 61 0)"
e2e_expect_row 22 ""
e2e_expect_row 23 ""
e2e_expect_row 24 "$(e2e_layout 26 "Press any key to return to menu.")"
e2e_keys Space
e2e_wait_row 25 "$HINT"
e2e_expect_cell 15 28 "fg=4 bg=7"  # Generate TV schedule still highlighted

echo "--- a second schedule, left with M at the prompt"
start_schedule
e2e_wait_bells 3
e2e_wait_row 24 "or 'M' to return to the menu."
expect_prompt
e2e_type x  # ignored, without a beep
e2e_type m
e2e_wait_row 25 "$HINT"
e2e_expect_row 2 "$(e2e_layout 1 "│" 2 " TELEMINDER " 50 "OPERATION: " 61 "  SETUP  ███" 80 "│")"
e2e_expect_cell 6 2 "fg=4 bg=7"
e2e_expect_cell 15 28 "fg=4 bg=7"
[ -e "$E2E_DIR/LIBFIL" ] && e2e_fail "the schedule created LIBFIL"
[ -e "$E2E_DIR/PRN" ] && e2e_fail "a schedule on the screen only printed"
cmp -s "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.before" || e2e_fail "the schedule changed CURRFIL"
# The next beep is that of Right, which the menu bar refuses before a file is chosen: x beeped
# if it is not the fourth.
e2e_keys Right
e2e_wait_bells 4
[ "$(e2e_bells)" = 4 ] || e2e_fail "a key without a meaning at the library prompt beeped"

echo "PASS: library prompt"
