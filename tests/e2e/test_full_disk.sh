#!/usr/bin/env bash
# Alphabetize CURRFIL on a disk that is full (a small tmpfs of its own): the write of the sorted
# file gets the disk prompt instead of ending the program. Esc goes back to the menu with CURRFIL
# as it was; once room is made, Return carries the run through and CURRFIL is sorted.
# Mounting needs root (or CAP_SYS_ADMIN): elsewhere the test is skipped with a message.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

PROMPT="Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu"
HINT="Use arrow keys to move between and within menus; press 'Return' to select."

if ! mount -t tmpfs -o size=256k,mode=0755 tmpfs "$E2E_DIR" 2>"$E2E_META/mount.err"; then
  echo "SKIP: cannot mount a small tmpfs here ($(cat "$E2E_META/mount.err")); run as root"
  exit 77
fi
unmount() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  umount -l "$E2E_DIR" 2>/dev/null || true
  e2e_cleanup
}
trap unmount EXIT

# 120 titles in reverse order; sorted they run from TITLE 001 to TITLE 120.
scrambled=() sorted=()
for i in $(seq 120 -1 1); do scrambled+=("TITLE $(printf %03d "$i")" " 5$(printf %02d $((i % 28 + 1)))2000"); done
for i in $(seq 1 120); do sorted+=("TITLE $(printf %03d "$i")" " 5$(printf %02d $((i % 28 + 1)))2000"); done
e2e_write_records "$E2E_DIR/CURRFIL" "${scrambled[@]}"
e2e_write_records "$E2E_META/CURRFIL.sorted" "${sorted[@]}"
cp "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.before"

e2e_start
e2e_to_menu
e2e_keys Enter  # Use CURRENT TITLES file
e2e_wait_row 3 "CURRFIL"
e2e_keys Right Down  # MODIFY, Alphabetize file

fill_disk() { dd if=/dev/zero of="$E2E_DIR/filler" bs=4096 2>/dev/null || true; }

echo "--- the disk is full: the disk prompt; Esc back to the menu with CURRFIL as it was"
fill_disk
e2e_keys Enter
e2e_wait_row 25 "$PROMPT"
e2e_expect_row 25 "$PROMPT"
e2e_has_text "Problem at line" && e2e_fail "the program gave up instead of prompting"
e2e_keys Escape
e2e_wait_row 25 "$HINT"
cmp -s "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.before" || e2e_fail "Esc left CURRFIL changed"
[ ! -e "$E2E_DIR/CURRFIL.new" ] || e2e_fail "CURRFIL.new was left behind"

echo "--- room is made at the prompt: Return sorts CURRFIL"
e2e_keys Enter
e2e_wait_row 25 "$PROMPT"
bells=$(e2e_bells)
e2e_keys Enter  # still full: a beep and the same prompt again
e2e_wait_bells $((bells + 1))
e2e_wait_row 25 "$PROMPT"
rm -f "$E2E_DIR/filler"
e2e_keys Enter
e2e_wait_text "CURRFIL alphabetized."
cmp -s "$E2E_DIR/CURRFIL" "$E2E_META/CURRFIL.sorted" || e2e_fail "CURRFIL is not the sorted file"
[ ! -e "$E2E_DIR/CURRFIL.new" ] || e2e_fail "CURRFIL.new was left behind"
e2e_keys Space
e2e_wait_row 25 "$HINT"

echo "PASS: full disk"
