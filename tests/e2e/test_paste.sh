#!/usr/bin/env bash
# Pastes as the terminal sends them (tmux paste-buffer -p, which brackets the paste because KDL
# asks for it): several lines pasted in the record editor, at Add new title, on the showtime form
# and at a Y or N question. A paste types its characters into a text field, its line ends as
# blanks, and never saves, adds, answers or leaves a screen; the title files stay byte for byte
# as they were until the user presses Return.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
here=$(cd "$(dirname "$0")/../.." && pwd)
cp "$here/samples/CURRFIL" "$here/samples/LIBFIL" "$E2E_DIR/"

HINT="Use arrow keys to move between and within menus; press 'Return' to select."
HIGHLIGHT="fg=4 bg=7"
# "pasted line one", "pasted line two" and an empty line.
TWO_LINES='pasted line one\npasted line two\n\n'

# expect_sample FILE [TEXT]: FILE holds the sample's bytes, then those of TEXT (printf escapes).
expect_sample() {
  local expected got
  expected=$( (cat "$here/samples/$1" && printf "${2:-}") | od -An -c)
  got=$(od -An -c "$E2E_DIR/$1")
  [ "$got" = "$expected" ] || e2e_fail "$1 is not as it should be: it ends
$(tail -c 200 "$E2E_DIR/$1" | od -An -c)"
}

e2e_start
e2e_to_menu

echo "--- at the menu a paste is dropped: nothing is chosen"
e2e_paste '\n\n'
e2e_keys Down  # the known key after it: the highlight moves from the first item
e2e_wait_cell 13 28 "$HIGHLIGHT"

echo "--- the record editor: the paste types over the title and saves nothing"
e2e_keys Enter  # Use LIBRARY file
e2e_wait_row 3 "USING:      LIBFIL"
e2e_keys Enter  # Locate title
e2e_wait_text "Enter TITLE or other SEARCH TERM"
e2e_type casablanca
e2e_keys Enter
e2e_wait_text "Press 'ESC' for EDIT menu"
e2e_paste '\n'  # no answer to the found record
e2e_keys Escape
e2e_wait_row 20 "Title: CASABLANCA"
e2e_keys Enter  # Change title or data
e2e_wait_text "SAVE CHANGES"
data_row=$(e2e_row 12)
e2e_paste "$TWO_LINES"
e2e_wait_row 10 "Title: PASTED LINE ONE PASTED LINE TWO"
e2e_expect_row 10 "►Title: PASTED LINE ONE PASTED LINE TWO"
e2e_expect_cell 10 41 "$HIGHLIGHT"  # the cursor on the blank after the paste
e2e_expect_row 12 "$data_row"
e2e_expect_row 25 "$(e2e_layout 69 "Overwrite")"
e2e_has_text "rebuilt" && e2e_fail "the paste rebuilt LIBFIL"
expect_sample LIBFIL
e2e_keys Escape  # leaves without saving
e2e_wait_row 25 "$HINT"
expect_sample LIBFIL

echo "--- Add new title: pasted lines wait for Return; line ends of CR CR are blanks too"
e2e_keys Right
e2e_wait_cell 6 48 "$HIGHLIGHT"  # MODIFY, Add new title
e2e_keys Enter
e2e_wait_text "Enter new title or 'RETURN' if done:"
e2e_paste "$TWO_LINES"
e2e_wait_row 12 "Enter new title or 'RETURN' if done: pasted line one pasted line two"
e2e_has_text "Enter data for this title:" && e2e_fail "the paste's line ends ended the title"
expect_sample LIBFIL
e2e_keys Enter
e2e_wait_text "Enter data for this title:"
e2e_paste 'notes line one\nnotes line two\n' $'\r\r'  # as xterm pastes Windows line ends
e2e_wait_row 14 "Enter data for this title: notes line one notes line two"
e2e_has_text "No addition made" && e2e_fail "the paste's line ends ended the data"
expect_sample LIBFIL
e2e_keys Enter
e2e_wait_row 10 "Last title entered:  PASTED LINE ONE PASTED LINE TWO"
e2e_keys Enter  # no more titles
e2e_wait_row 25 "$HINT"
expect_sample LIBFIL 'PASTED LINE ONE PASTED LINE TWO \r\nnotes line one notes line two \r\n'

echo "--- a Y or N question: a paste answers nothing"
e2e_keys Up  # Clear file
e2e_wait_cell 15 28 "$HIGHLIGHT"
e2e_keys Enter
e2e_wait_text "Do you want to continue? (Enter Y or N):"
e2e_paste 'y\nY\n'
e2e_type n  # the known key: back to the menu
e2e_wait_row 25 "$HINT"
expect_sample LIBFIL 'PASTED LINE ONE PASTED LINE TWO \r\nnotes line one notes line two \r\n'

echo "--- the showtime form: the paste fills the cells and stops at the closing line"
e2e_keys Left Left  # SETUP, Use CURRENT TITLES file
e2e_wait_cell 11 28 "$HIGHLIGHT"
e2e_keys Enter
e2e_wait_row 3 "USING:      CURRFIL"
e2e_keys Right
e2e_wait_cell 6 48 "$HIGHLIGHT"
e2e_keys Enter
e2e_wait_text "Press any key to continue."
e2e_paste '\n'  # the count message waits for a key: a paste is none
e2e_keys Space
e2e_wait_text "Enter new title or 'RETURN' if done:"
e2e_type news
e2e_keys Enter
e2e_wait_text "Enter M or C:"
e2e_paste 'M\n'  # no answer either
e2e_type M
e2e_wait_row 6 "Title: NEWS"
# Channel 5 and a blank, date 12, time 0800; the blank and the rest would add the showing on
# the closing line, where no cell takes them.
e2e_paste '5 120800\nmore\n'
e2e_wait_row 18 "Time: 0800"
e2e_expect_row 14 "  Channel:  5  (optional; any 1 or 2 characters)"
e2e_expect_row 16 "     Date: 12  (2 digits  01 - 39)"
e2e_expect_row 22 "$(e2e_layout 1 "►" 3 "Add above to showtime data: press SPACEBAR to enter ANOTHER SHOWTIME for")"
e2e_expect_row 8 "Showtimes (so far):"
e2e_keys Space  # the known key: the showing is added
e2e_wait_row 8 "Showtimes (so far):  5120800"
e2e_keys Escape  # gives the title up; with nothing added yet, CURRFIL is counted again
e2e_wait_text "Press any key to continue."
e2e_keys Space
e2e_wait_text "Enter new title or 'RETURN' if done:"
e2e_keys Enter
e2e_wait_row 25 "$HINT"
expect_sample CURRFIL

echo "PASS: paste"
