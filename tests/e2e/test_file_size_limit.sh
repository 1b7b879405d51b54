#!/usr/bin/env bash
# Delete title under a file-size limit (ulimit -f) that the rewrite runs into: the write that
# goes over the limit fails as on a full disk and gets the disk prompt (the program is not
# ended by SIGXFSZ); LIBFIL stays whole meanwhile. Return with the limit still there brings the
# prompt back; once the limit is raised (prlimit on the running KDL), Return finishes the
# Delete. prlimit is in the Debian package util-linux.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

PROMPT="Problem with WFL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu"
HINT="Use arrow keys to move between and within menus; press 'Return' to select."

if ! command -v prlimit >/dev/null; then
  echo "FAIL: prlimit is needed (Debian package util-linux)" >&2
  exit 1
fi

# A library of about 300 KB: the rewrite after deleting its first title goes over 64 KB.
records=("AAA FIRST" "the title to delete")
for i in $(seq 1000 2499); do records+=("TITLE $i" "notes on title $i, a line of some length for the library"); done
e2e_write_records "$E2E_DIR/LIBFIL" "${records[@]}"
cp "$E2E_DIR/LIBFIL" "$E2E_META/LIBFIL.before"
e2e_write_records "$E2E_META/LIBFIL.after" "${records[@]:2}"

E2E_PREFIX="ulimit -S -f 64;" e2e_start
e2e_to_menu
e2e_keys Down Enter  # Use LIBRARY file
e2e_wait_row 3 "LIBFIL"
e2e_keys Enter  # Locate title
e2e_wait_row 8 "Enter TITLE or other SEARCH TERM"
e2e_type "aaa"
e2e_keys Enter
e2e_wait_row 11 "AAA FIRST"
e2e_keys Escape
e2e_wait_row 25 "$HINT"

echo "--- the rewrite goes over the limit: the disk prompt, the program still running"
e2e_keys Down Enter  # Delete title
e2e_wait_row 25 "$PROMPT"
e2e_has_text "Problem at line" && e2e_fail "the program gave up instead of prompting"
[ ! -s "$E2E_META/status" ] || e2e_fail "KDL ended with status $(cat "$E2E_META/status")"
cmp -s "$E2E_DIR/LIBFIL" "$E2E_META/LIBFIL.before" || e2e_fail "LIBFIL changed at the prompt"

echo "--- Return with the limit still there: a beep and the prompt again"
bells=$(e2e_bells)
e2e_keys Enter
e2e_wait_bells $((bells + 1))
e2e_wait_row 25 "$PROMPT"
[ ! -s "$E2E_META/status" ] || e2e_fail "KDL ended with status $(cat "$E2E_META/status")"

echo "--- the limit raised: Return finishes the Delete, LIBFIL holds the rest whole"
pid=$(e2e_pid)
[ -n "$pid" ] || e2e_fail "KDL is not running"
prlimit --pid "$pid" --fsize=unlimited || e2e_fail "prlimit could not raise the limit"
e2e_keys Enter
e2e_wait_text "Title deleted."
cmp -s "$E2E_DIR/LIBFIL" "$E2E_META/LIBFIL.after" || e2e_fail "LIBFIL is not the library without its first title"
[ ! -e "$E2E_DIR/LIBFIL.new" ] || e2e_fail "LIBFIL.new was left behind"
e2e_keys Space
e2e_wait_row 25 "$HINT"

echo "PASS: file-size limit"
