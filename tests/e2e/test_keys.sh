#!/usr/bin/env bash
# Keys as terminals send them, as raw bytes: a bracketed paste into LIBFIL's data line keeps its
# text and loses its markers, and UTF-8 characters arrive whole; on the showtime form a focus report and an Alt+letter leave the
# title and its showings alone; an arrow split in two by a slow link still moves the menu.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

HINT="Use arrow keys to move between and within menus; press 'Return' to select."
HIGHLIGHT="fg=4 bg=7"

# e2e_raw TEXT: the bytes of TEXT (printf escapes) sent as the terminal would send them.
e2e_raw() { e2e_tmux send-keys -t "$E2E_SESSION" -H $(printf "$1" | od -An -tx1); }

# expect_file FILE TEXT: FILE holds exactly the bytes of TEXT (printf escapes).
expect_file() {
  local expected got
  expected=$(printf "$2" | od -An -c)
  got=$(od -An -c "$E2E_DIR/$1")
  [ "$got" = "$expected" ] || e2e_fail "$1 holds
$got
expected
$expected"
}

# From the SETUP menu, with the file of item $1 (1 CURRFIL, 2 LIBFIL) chosen, to Add new title
# (for CURRFIL past the count of its records).
to_add_new_title() {
  [ "$1" = 2 ] && e2e_keys Down
  e2e_keys Enter
  e2e_wait_row 3 "USING:"
  e2e_keys Right
  e2e_wait_cell 6 48 "$HIGHLIGHT"  # MODIFY, its first item Add new title
  e2e_keys Enter
  if [ "$1" = 1 ]; then
    e2e_wait_text "Press any key to continue."
    e2e_keys Space
  fi
  e2e_wait_text "Enter new title or 'RETURN' if done:"
}

: >"$E2E_DIR/CURRFIL"  # counted before titles are added: it must be there
e2e_start
e2e_to_menu

echo "--- a split arrow at the menu: ESC [ , then B a tenth of a second later"
e2e_raw '\033['
sleep 0.1
e2e_raw 'B'
e2e_wait_cell 13 28 "$HIGHLIGHT"  # Use LIBRARY file
e2e_expect_cell 11 28 "fg=7 bg=4"
e2e_keys Up
e2e_wait_cell 11 28 "$HIGHLIGHT"

echo "--- a paste into LIBFIL's data line"
to_add_new_title 2
e2e_type x
e2e_keys Enter
e2e_wait_text "Enter data for this title:"
e2e_raw '\033[200~pasted data\033[201~\r'
e2e_wait_row 10 "Last title entered:  X"
# Characters of more than one byte arrive whole (all eight bits of each byte): é and ñ are
# stored as code page 437's 130 and 164.
e2e_type y
e2e_keys Enter
e2e_wait_text "Enter data for this title:"
e2e_raw 'caf\303\251 \303\261\r'
e2e_wait_row 10 "Last title entered:  Y"
e2e_keys Enter  # no more titles
e2e_wait_row 25 "$HINT"
expect_file LIBFIL 'X\r\npasted data\r\nY\r\ncaf\202 \244\r\n'

echo "--- the showtime form through a focus report and an Alt+letter"
e2e_keys Left Left  # from MODIFY back to SETUP
e2e_wait_cell 6 2 "$HIGHLIGHT"
# SETUP opens on its first item, Use CURRENT TITLES file.
e2e_wait_cell 11 28 "$HIGHLIGHT"
to_add_new_title 1
e2e_type news
e2e_keys Enter
e2e_wait_text "Enter M or C:"
e2e_type M
e2e_wait_row 6 "Title: NEWS"
e2e_type 5
e2e_keys Down
e2e_type 120800
e2e_keys Space
e2e_wait_row 8 "Showtimes (so far):  5120800"
e2e_keys Down
e2e_type 130900
e2e_keys Space
e2e_wait_row 8 "Showtimes (so far):  5120800 130900"
bells=$(e2e_bells)
e2e_raw '\033[I'
e2e_raw '\033x'
e2e_keys Down
e2e_type 141000
e2e_keys Enter
e2e_wait_row 10 "Last title entered:  NEWS"
[ "$(e2e_bells)" = "$bells" ] || e2e_fail "the focus report or the Alt+letter beeped"
e2e_keys Enter
e2e_wait_row 25 "$HINT"
expect_file CURRFIL 'NEWS\r\n 5120800 130900 141000\r\n'

echo "PASS: keys"
