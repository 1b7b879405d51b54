#!/usr/bin/env bash
# The terminal backend of the real program: a terminal too small and then resized, or left with
# Q or Ctrl-C at the size message, keys typed ahead, Ctrl-C as a key, the end signals, a crash, a
# terminal that goes away, a terminal type it cannot drive, a locale without UTF-8, and a
# terminal without colours or alternate screen.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

HINT="Use arrow keys to move between and within menus; press 'Return' to select."
H78=$(printf '─%.0s' $(seq 78))
NOTICE_TOP=$(e2e_layout 1 "┌$(printf '─%.0s' $(seq 30))" 37 "TELEMINDER" 52 "$(printf '─%.0s' $(seq 28))┐")

# The terminal modes found after KDL ended must be the ordinary ones again.
expect_modes_restored() {
  local modes
  modes=$(cat "$E2E_META/stty")
  for mode in icanon echo icrnl onlcr isig; do
    grep -qE "(^|[[:space:]])$mode([[:space:]]|$)" <<<"$modes" ||
      e2e_fail "terminal mode '$mode' not restored after KDL ended: $modes"
  done
}

to_menu() {  # from the start to the SETUP menu
  e2e_wait_text "Press any key to continue."
  e2e_keys Space
  e2e_wait_text "enter M if you have a MONO monitor:"
  e2e_type C
  e2e_wait_row 25 "$HINT"
}

SIZE_LEAVE="Make it larger, or press Q to quit"

echo "--- too small, then resized"
E2E_ROWS=24 e2e_start
e2e_wait_row 12 "KDL needs a terminal of 80 columns by 25 rows; this one is 80x24."
e2e_expect_row 12 "$(e2e_layout 8 "KDL needs a terminal of 80 columns by 25 rows; this one is 80x24.")"
e2e_expect_row 13 "$(e2e_layout 24 "$SIZE_LEAVE")"
e2e_keys Space  # not meant for the program: nobody can see what it would answer
e2e_resize 100 30
e2e_wait_text "Press any key to continue."
# The screen stands at the top left of the larger terminal; nothing beyond column 80 or row 25.
e2e_expect_row 1 "$NOTICE_TOP"
e2e_expect_row 26 ""
e2e_resize 60 10
e2e_wait_text "60x10."
e2e_resize 80 25
e2e_wait_text "Press any key to continue."
e2e_expect_row 1 "$NOTICE_TOP"
e2e_expect_row 17 "└${H78}┘"
e2e_expect_row 25 "$(e2e_layout 50 "Press any key to continue.")"
# The dropped Space did not answer the page: the next key does, and the monitor question, which
# beeps at a Space, hears none.
e2e_keys Space
e2e_wait_text "enter M if you have a MONO monitor:"
e2e_type C
e2e_wait_row 25 "$HINT"
[ "$(e2e_bells)" = 0 ] || e2e_fail "a key typed at the size message was used"

echo "--- Q at the size message at the start ends the program as Quit does"
E2E_ROWS=24 e2e_start
e2e_wait_row 13 "$SIZE_LEAVE"
e2e_type Q
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "Q at the size message: exit status '$status', expected 0"
expect_modes_restored
e2e_has_text "KDL needs a terminal" && e2e_fail "Q at the size message: the message stayed"

echo "--- Ctrl-C at the size message while a title is typed: dropped, LIBFIL whole"
cp "$(dirname "$0")/../../samples/LIBFIL" "$E2E_DIR/LIBFIL"
e2e_start
to_menu
e2e_keys Down Enter  # Use LIBRARY file
e2e_wait_row 3 "USING:      LIBFIL"
e2e_keys Right Enter  # MODIFY, Add new title
e2e_wait_text "Enter new title or 'RETURN' if done:"
e2e_type "half typed"
e2e_wait_row 12 "half typed"
e2e_resize 80 24
e2e_wait_row 13 "$SIZE_LEAVE"
e2e_keys C-c
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "Ctrl-C at the size message: exit status '$status', expected 0"
expect_modes_restored
cmp -s "$E2E_DIR/LIBFIL" "$(dirname "$0")/../../samples/LIBFIL" ||
  e2e_fail "Ctrl-C at the size message changed LIBFIL"

echo "--- SIGTERM while too small: no screen shown again that the user never saw"
E2E_ROWS=24 e2e_start
e2e_wait_row 12 "KDL needs a terminal of 80 columns by 25 rows; this one is 80x24."
kill -TERM "$(e2e_pid)"
status=$(e2e_wait_exit)
[ "$status" = 143 ] || e2e_fail "SIGTERM while too small: exit status '$status', expected 143"
expect_modes_restored
e2e_has_text "T E L E M I N D E R" && e2e_fail "SIGTERM while too small: the welcome screen was shown"
e2e_has_text "Press any key" && e2e_fail "SIGTERM while too small: the welcome screen was shown"

echo "--- 70x20 at the start: the message, then the screen at 80x25"
E2E_COLS=70 E2E_ROWS=20 e2e_start
e2e_wait_row 10 "this one is 70x20."
e2e_expect_row 10 "$(e2e_layout 3 "KDL needs a terminal of 80 columns by 25 rows; this one is 70x20.")"
e2e_expect_row 1 ""
e2e_resize 80 25
e2e_wait_text "Press any key to continue."
e2e_expect_row 1 "$NOTICE_TOP"
e2e_expect_row 17 "└${H78}┘"
e2e_expect_row 25 "$(e2e_layout 50 "Press any key to continue.")"
to_menu

echo "--- keys typed during the welcome screen answer the next screens in order"
e2e_start
e2e_wait_text "T E L E M I N D E R"
e2e_type xC  # x for the notice page, C for the monitor question
e2e_wait_row 25 "$HINT"

echo "--- Ctrl-C is a key in the menu, SIGTERM ends the program"
e2e_keys C-c
e2e_keys Down
e2e_wait_cell 13 28 "fg=4 bg=7"
kill -TERM "$(e2e_pid)"
status=$(e2e_wait_exit)
[ "$status" = 143 ] || e2e_fail "SIGTERM: exit status '$status', expected 143"
expect_modes_restored
# The last screen is left as text (25 rows and the status line: scrolled by two rows).
e2e_expect_row 23 "$(e2e_layout 4 "$HINT")"
e2e_expect_row 11 "$(e2e_layout 25 "║" 27 " Use LIBRARY file        " 54 "║")"
e2e_expect_row 24 "$E2E_STATUS_MARK 143"

echo "--- SIGINT from outside"
e2e_start
e2e_wait_text "T E L E M I N D E R"
kill -INT "$(e2e_pid)"
status=$(e2e_wait_exit)
[ "$status" = 130 ] || e2e_fail "SIGINT: exit status '$status', expected 130"
expect_modes_restored

echo "--- a crash restores the terminal modes"
e2e_start
e2e_wait_text "Press any key to continue."
kill -SEGV "$(e2e_pid)"
status=$(e2e_wait_exit)
[ "$status" = 139 ] || e2e_fail "SIGSEGV: exit status '$status', expected 139"
expect_modes_restored

echo "--- the terminal goes away"
E2E_PREFIX="trap '' HUP;" E2E_STDERR="$E2E_META/stderr" e2e_start
to_menu
pid=$(e2e_pid)
shell=$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}')
e2e_tmux kill-server
deadline=$((SECONDS + 5))
while kill -0 "$pid" 2>/dev/null; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    kill "$pid" "$shell" 2>/dev/null
    echo "FAIL: KDL still runs 5 s after its terminal went away" >&2
    exit 1
  fi
  sleep 0.05
done
E2E_TIMEOUT=5 e2e_wait "the exit status" test -s "$E2E_META/status"
kill "$shell" 2>/dev/null || true
status=$(cat "$E2E_META/status")
[ "$status" = 1 ] || { echo "FAIL: terminal gone: exit status '$status', expected 1" >&2; exit 1; }
grep -qF "KDL: the terminal went away" "$E2E_META/stderr" || {
  echo "FAIL: terminal gone: no report on standard error: $(cat "$E2E_META/stderr")" >&2
  exit 1
}

echo "--- a terminal type it cannot drive"
E2E_STDERR="$E2E_META/stderr" e2e_start kdl-no-such-terminal
status=$(e2e_wait_exit)
[ "$status" = 2 ] || e2e_fail "unknown TERM: exit status '$status', expected 2"
grep -qF "KDL: the terminal type 'kdl-no-such-terminal' is unknown" "$E2E_META/stderr" ||
  e2e_fail "unknown TERM: report was '$(cat "$E2E_META/stderr")'"
e2e_expect_row 1 "$E2E_STATUS_MARK 2"  # nothing was written to the terminal before
E2E_STDERR="$E2E_META/stderr" e2e_start dumb
status=$(e2e_wait_exit)
[ "$status" = 2 ] || e2e_fail "TERM=dumb: exit status '$status', expected 2"
e2e_expect_row 1 "$E2E_STATUS_MARK 2"

echo "--- without UTF-8: line drawing of the terminal, double lines drawn single"
e2e_start xterm-256color LC_ALL=C
e2e_wait_text "Press any key to continue."
e2e_keys Space
e2e_wait_text "enter M if you have a MONO monitor:"
e2e_type C
e2e_wait_row 25 "$HINT"
# tmux reports cells of the line-drawing set by their VT100 letters: l q k x m j for the corners
# and lines. This terminal type has no block among them: the header's three blocks after the
# operation name are blanks in reverse video, three cells of blue, never '#'.
e2e_expect_row 1 "l$(printf 'q%.0s' $(seq 78))k"
e2e_expect_row 9 "$(e2e_layout 25 "l$(printf 'q%.0s' $(seq 28))k")"
e2e_expect_row 11 "$(e2e_layout 25 "x" 27 " Use CURRENT TITLES file " 54 "x")"
e2e_expect_row 19 "$(e2e_layout 25 "m$(printf 'q%.0s' $(seq 28))j")"
e2e_expect_row 2 "$(e2e_layout 1 "x" 2 " TELEMINDER " 50 "OPERATION: " 61 "  SETUP     " 80 "x")"
e2e_expect_cell 2 68 "fg=4 bg=3"  # the name, blue on brown
for col in 70 71 72; do e2e_expect_cell 2 $col "fg=4 bg=3 reverse"; done
e2e_expect_cell 2 73 "fg=7 bg=4"

echo "--- no colours and no alternate screen: reverse video, and the farewell at the top"
e2e_start vt100
to_menu
e2e_expect_cell 6 2 "fg=d bg=d reverse"   # the highlighted heading, blue on light grey
e2e_expect_cell 6 25 "fg=d bg=d"          # light grey on blue
e2e_expect_cell 2 50 "fg=d bg=d bold"     # yellow on blue
e2e_keys Up
e2e_wait_cell 17 28 "fg=d bg=d reverse"
e2e_keys Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "vt100: exit status '$status', expected 0"
# The whole last screen, then the status line: scrolled by two rows.
e2e_expect_row 1 ""
e2e_expect_row 3 "$(e2e_layout 27 "Teleminder run terminated.")"
e2e_expect_row 6 "$(e2e_layout 27 "To run again, type 'KDL'.")"
e2e_expect_row 24 "$E2E_STATUS_MARK 0"
expect_modes_restored

echo "PASS: terminal"
