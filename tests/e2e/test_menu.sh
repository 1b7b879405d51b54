#!/usr/bin/env bash
# The real program in a terminal: the opening screens, the menu bar, moving within and between
# menus, choosing the library file, and quitting with the farewell left readable on the terminal.
# Run once on a 16-colour terminal type and once on an 8-colour one with 64 colour pairs.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

# Terminal colour numbers: DOS 1 blue is 4, DOS 6 brown is 3, DOS 7 light grey is 7, and DOS 14
# yellow is 11, or 3 in bold on a terminal with 8 colours.
NORMAL="fg=7 bg=4"
HIGHLIGHT="fg=4 bg=7"
BRAND="fg=4 bg=3"

H28=$(printf '═%.0s' $(seq 28))
HINT="Use arrow keys to move between and within menus; press 'Return' to select."

expect_menu_items() {  # the four item labels of one menu, in rows 11, 13, 15, 17
  e2e_expect_row 11 "$(e2e_layout 25 "║" 27 "$1" 54 "║")"
  e2e_expect_row 13 "$(e2e_layout 25 "║" 27 "$2" 54 "║")"
  e2e_expect_row 15 "$(e2e_layout 25 "║" 27 "$3" 54 "║")"
  e2e_expect_row 17 "$(e2e_layout 25 "║" 27 "$4" 54 "║")"
}

run_menu() {
  local term=$1 yellow=$2
  echo "--- TERM=$term"
  e2e_start "$term"

  e2e_wait_text "T E L E M I N D E R"
  e2e_expect_row 5 "$(e2e_layout 2 "║" 36 "Welcome to" 79 "║")"
  e2e_expect_row 18 "$(e2e_layout 2 "║" 35 "Version 2.00" 79 "║")"

  e2e_wait_text "Press any key to continue."
  e2e_keys Space
  e2e_wait_text "enter M if you have a MONO monitor:"
  e2e_expect_row 22 "$(e2e_layout 27 "enter C if you have a COLOR monitor, or")"
  e2e_type C

  # The SETUP menu, no file chosen yet.
  e2e_wait_row 25 "$HINT"
  e2e_expect_row 1 "╒$(printf '═%.0s' $(seq 78))╕"
  e2e_expect_row 2 "$(e2e_layout 1 "│" 2 " TELEMINDER " 50 "OPERATION: " 61 "  SETUP  ███" 80 "│")"
  e2e_expect_row 3 "$(e2e_layout 1 "│" 80 "│")"
  e2e_expect_row 4 "└$(printf '─%.0s' $(seq 78))┘"
  e2e_expect_row 6 "$(e2e_layout 1 " SETUP " 24 " EDIT " 47 " MODIFY " 70 " DISPLAY ")"
  e2e_expect_row 9 "$(e2e_layout 25 "╔${H28}╗")"
  e2e_expect_row 10 "$(e2e_layout 25 "║" 54 "║")"
  expect_menu_items " Use CURRENT TITLES file " " Use LIBRARY file        " \
    " Generate TV schedule    " " Quit and return to DOS  "
  e2e_expect_row 19 "$(e2e_layout 25 "╚${H28}╝")"
  e2e_expect_row 25 "$(e2e_layout 4 "$HINT")"

  e2e_expect_cell 2 3 "$BRAND"     # T of TELEMINDER
  e2e_expect_cell 2 50 "$yellow"   # O of OPERATION:
  e2e_expect_cell 6 2 "$HIGHLIGHT" # S of SETUP
  e2e_expect_cell 6 25 "$NORMAL"   # E of EDIT
  e2e_expect_cell 9 25 "$NORMAL"   # box corner
  e2e_expect_cell 11 28 "$HIGHLIGHT"
  e2e_expect_cell 13 28 "$NORMAL"
  e2e_expect_cell 25 4 "$NORMAL"

  # Down and Up move the highlight between the items.
  e2e_keys Down
  e2e_wait_cell 13 28 "$HIGHLIGHT"
  e2e_expect_cell 11 28 "$NORMAL"
  e2e_keys Up
  e2e_wait_cell 11 28 "$HIGHLIGHT"
  e2e_expect_cell 13 28 "$NORMAL"

  # Use LIBRARY file: the header names EDIT and LIBFIL, and the EDIT menu opens. The new name is
  # shorter, so three blocks of the earlier header stay beside the new ones.
  e2e_keys Down
  e2e_wait_cell 13 28 "$HIGHLIGHT"
  e2e_keys Enter
  e2e_wait_row 3 "USING:      LIBFIL "
  e2e_wait_cell 6 25 "$HIGHLIGHT"
  e2e_expect_row 2 "$(e2e_layout 1 "│" 2 " TELEMINDER " 50 "OPERATION: " 61 " EDIT ██████" 80 "│")"
  e2e_expect_row 3 "$(e2e_layout 1 "│" 50 "USING:     " 61 " LIBFIL " 80 "│")"
  e2e_expect_cell 3 50 "$yellow"   # U of USING:
  e2e_expect_cell 3 62 "$BRAND"    # L of LIBFIL
  e2e_expect_cell 6 2 "$NORMAL"
  e2e_expect_row 6 "$(e2e_layout 1 " SETUP " 24 " EDIT " 47 " MODIFY " 70 " DISPLAY ")"
  expect_menu_items " Locate title            " " Change title or data    " \
    " Delete title            " ""
  e2e_expect_cell 11 28 "$HIGHLIGHT"
  e2e_expect_cell 13 28 "$NORMAL"

  # Left goes back to SETUP, whose first item is highlighted again.
  e2e_keys Left
  e2e_wait_cell 6 2 "$HIGHLIGHT"
  e2e_expect_cell 6 25 "$NORMAL"
  e2e_expect_row 2 "$(e2e_layout 1 "│" 2 " TELEMINDER " 50 "OPERATION: " 61 "  SETUP  ███" 80 "│")"
  e2e_expect_row 3 "$(e2e_layout 1 "│" 50 "USING:     " 61 " LIBFIL " 80 "│")"
  expect_menu_items " Use CURRENT TITLES file " " Use LIBRARY file        " \
    " Generate TV schedule    " " Quit and return to DOS  "
  e2e_expect_cell 11 28 "$HIGHLIGHT"

  # Up from the first item wraps to Quit; Return ends the program.
  e2e_keys Up
  e2e_wait_cell 17 28 "$HIGHLIGHT"
  e2e_expect_cell 11 28 "$NORMAL"
  e2e_keys Enter
  local status
  status=$(e2e_wait_exit)
  [ "$status" = 0 ] || e2e_fail "KDL ended with status '$status', expected 0"
  # The last screen is shown again whole, in its colours, and the shell's next lines come below
  # it: the 25 rows and the status line scroll the pane by two rows.
  e2e_expect_row 3 "$(e2e_layout 27 "Teleminder run terminated.")"
  e2e_expect_row 6 "$(e2e_layout 27 "To run again, type 'KDL'.")"
  e2e_expect_cell 3 27 "$NORMAL"
  e2e_expect_cell 22 80 "$NORMAL"  # the blue of the screen down to its last row
  e2e_expect_row 24 "$E2E_STATUS_MARK 0"
}

run_menu xterm-256color "fg=11 bg=4"
run_menu screen "fg=3 bg=4 bold"
echo "PASS: menu"
