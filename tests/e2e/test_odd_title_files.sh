#!/usr/bin/env bash
# A CURRFIL that is a FIFO never makes KDL wait: Locate title reads it as far as it can be read
# without waiting (nothing, with no writer or with a writer that holds it open and writes
# nothing) and says "Title not found."; an ending signal then ends KDL through its exit path
# (SIGTERM 143, SIGHUP 129) with the terminal modes restored, and the FIFO is still a FIFO.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

HINT="Use arrow keys to move between and within menus; press 'Return' to select."
NOT_FOUND="Title not found.  Press any key to return to menu."
mkfifo "$E2E_DIR/CURRFIL"

locate_in_the_fifo() {
  e2e_start
  e2e_to_menu
  e2e_keys Enter  # Use CURRENT TITLES file
  e2e_wait_row 3 "CURRFIL"
  e2e_keys Enter  # EDIT, Locate title
  e2e_wait_text "Enter TITLE or other SEARCH TERM"
  e2e_type "lucy"
  e2e_keys Enter
  e2e_wait_text "$NOT_FOUND"
}

ends_by() {  # SIGNAL STATUS
  local kdl
  kdl=$(e2e_pid)
  kill -"$1" "$kdl"
  status=$(e2e_wait_exit)
  [ "$status" = "$2" ] || e2e_fail "SIG$1: exit status '$status', expected $2"
  modes=$(cat "$E2E_META/stty")
  for mode in icanon echo icrnl onlcr isig; do
    grep -qE "(^|[[:space:]])$mode([[:space:]]|$)" <<<"$modes" ||
      e2e_fail "terminal mode '$mode' not restored after SIG$1: $modes"
  done
  [ -p "$E2E_DIR/CURRFIL" ] || e2e_fail "CURRFIL is no longer a FIFO"
}

echo "--- a FIFO that nobody writes; then SIGTERM"
locate_in_the_fifo
ends_by TERM 143

echo "--- a FIFO whose writer holds it open and writes nothing; then SIGHUP"
sleep 3600 <>"$E2E_DIR/CURRFIL" &  # read and write: its own open never waits
writer=$!
trap 'kill "$writer" 2>/dev/null; e2e_cleanup' EXIT
locate_in_the_fifo
ends_by HUP 129
kill "$writer"

echo "PASS: odd title files"
