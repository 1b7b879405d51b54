#!/usr/bin/env bash
# Locate title while CURRFIL is missing: the disk prompt blinks on row 25 after a beep, Return
# tries again (and the prompt comes back while the file is still missing), Esc returns to the
# EDIT menu. Once the file is there, Return carries the search on to the record it looks for.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

PROMPT="Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu"
SEARCH_PROMPT="Enter TITLE or other SEARCH TERM or 'RETURN' if done: "
HINT="Use arrow keys to move between and within menus; press 'Return' to select."
NORMAL="fg=7 bg=4"
HIGHLIGHT="fg=4 bg=7"
ALARM="fg=11 bg=4 blink"  # DOS 30: yellow (terminal 11), blinking, on blue

expect_prompt() {  # the disk prompt, the only text of row 25, blinking yellow from end to end
  e2e_wait_row 25 "$PROMPT"
  e2e_expect_row 25 "$PROMPT"
  e2e_expect_cell 25 1 "$ALARM"
  e2e_expect_cell 25 ${#PROMPT} "$ALARM"
}

locate() {  # from the EDIT menu with Locate title highlighted: search for a term
  e2e_keys Enter
  e2e_wait_row 2 "SEARCHING"
  e2e_wait_row 8 "${SEARCH_PROMPT% }"
  e2e_type "$1"
  e2e_keys Enter
}

e2e_start
e2e_to_menu
e2e_keys Enter  # Use CURRENT TITLES file
e2e_wait_row 3 "CURRFIL"
e2e_wait_cell 11 28 "$HIGHLIGHT"

echo "--- the prompt, and Return while the file is still missing"
locate "news"
e2e_wait_bells 1
expect_prompt
e2e_expect_row 8 "$(e2e_layout 3 "${SEARCH_PROMPT}news")"
e2e_keys Enter
e2e_wait_bells 2
expect_prompt
[ -e "$E2E_DIR/CURRFIL" ] && e2e_fail "looking for CURRFIL created it"

echo "--- Esc: the EDIT menu, Locate title highlighted, nothing held"
e2e_keys Escape
e2e_wait_row 25 "$HINT"
e2e_expect_row 25 "$(e2e_layout 4 "$HINT")"
e2e_expect_row 2 "$(e2e_layout 1 "│" 2 " TELEMINDER " 50 "OPERATION: " 61 "  EDIT  ███" 80 "│")"
e2e_expect_row 3 "$(e2e_layout 1 "│" 50 "USING:     " 61 " CURRFIL " 80 "│")"
e2e_expect_cell 6 25 "$HIGHLIGHT"
e2e_expect_cell 11 28 "$HIGHLIGHT"
e2e_expect_cell 13 28 "$NORMAL"
e2e_expect_row 20 ""
e2e_keys Up  # no title located: Up from Locate title is refused with a beep
e2e_wait_bells 3
e2e_expect_cell 11 28 "$HIGHLIGHT"
e2e_expect_cell 15 28 "$NORMAL"

echo "--- the file is put back while the prompt waits: Return finds the title"
locate "news"
e2e_wait_bells 4
expect_prompt
DATA=" 5120800 AB121930 7201800"
e2e_write_records "$E2E_DIR/CURRFIL" "MORNING SHOW" " 5010700" "EVENING NEWS" "$DATA" \
  "LATE MOVIE" " 12052300"
cp "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.before"
e2e_keys Enter
e2e_wait_row 11 "EVENING NEWS"
e2e_expect_row 11 "EVENING NEWS"
e2e_expect_row 12 "$(e2e_layout 3 "$DATA")"
e2e_expect_cell 12 4 "fg=6 bg=4"  # the data line in cyan (terminal 6)
e2e_expect_row 17 "$(e2e_layout 3 "Press 'ESC' for EDIT menu or 'RETURN' to continue searching:")"
e2e_expect_row 25 ""  # prompt and record counter both gone
e2e_keys Escape
e2e_wait_row 25 "$HINT"
e2e_expect_cell 13 28 "$HIGHLIGHT"  # Change title or data
e2e_expect_row 20 "Title: EVENING NEWS"
e2e_expect_row 21 "Data: $DATA"
cmp -s "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.before" || e2e_fail "Locate changed CURRFIL"

echo "PASS: locate with a missing file"
