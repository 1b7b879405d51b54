#!/usr/bin/env bash
# PRN a named pipe whose reader leaves in the middle of a print, as a print command that fails
# would: `head -c 1000003 < PRN` takes a million bytes, in the middle of a line, and goes. The
# printer prompt shows; a new reader (`cat < PRN`) starts and Return goes on. The two readers
# together get the whole printout, every line once and whole: the bytes that were still in the
# pipe when the first reader left are not lost, since KDL keeps PRN open through the prompt.
# The job closes PRN before its closing "Press any key to continue.", so the second reader has
# seen the end of the job while that wait is still on the screen.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

PROMPT="Printer needs attention. Hit 'Return' when ready to continue or 'Esc' for menu."
HINT="Use arrow keys to move between and within menus; press 'Return' to select."

# A library whose printout (about 2.3 MB) is far larger than a pipe holds; each record prints
# as one line: the title, " - " and its data.
awk 'BEGIN { for (i = 10000; i < 40000; i++)
  printf "TITLE %d\r\nnotes on title %d, in a line of some length, for the printer\r\n", i, i }' \
  >"$E2E_DIR/LIBFIL"
mkfifo "$E2E_DIR/PRN"

day_before=$(date +%m-%d-%Y)
e2e_start
e2e_to_menu
e2e_keys Down Enter  # Use LIBRARY file
e2e_wait_row 3 "LIBFIL"
e2e_keys Right Right Down Down  # DISPLAY, Print (printer)
e2e_wait_cell 15 28 "fg=4 bg=7"

echo "--- the first reader takes 1,000,003 bytes and leaves: the printer prompt"
head -c 1000003 <"$E2E_DIR/PRN" >"$E2E_META/part1" &
first=$!
trap 'kill "$first" "${second:-}" 2>/dev/null; e2e_cleanup' EXIT
e2e_wait "the first reader to open PRN" e2e_reader_waits "$first"
e2e_keys Enter
E2E_TIMEOUT=60 e2e_wait_row 25 "$PROMPT"
wait "$first"
[ "$(stat -c %s "$E2E_META/part1")" = 1000003 ] || e2e_fail "the first reader took $(stat -c %s "$E2E_META/part1") bytes"
[ ! -s "$E2E_META/status" ] || e2e_fail "KDL ended with status $(cat "$E2E_META/status")"

echo "--- a new reader and Return: the print goes on, and the reader sees its end before the key"
cat <"$E2E_DIR/PRN" >"$E2E_META/part2" &
second=$!
e2e_keys Enter
E2E_TIMEOUT=60 e2e_wait_text "Press any key to continue."
reader_ended() { ! kill -0 "$second" 2>/dev/null; }
e2e_wait "the second reader to see the end of the job (PRN closed before the key)" reader_ended
e2e_has_text "titles were printed." || e2e_fail "no total line"

# The printout: the heading line (with the date of the run), an empty line, then each record
# on a line after a line end (so a second empty line before the first).
printout() {
  printf '%28s%s%16s%s\n\n' "" "TELEMINDER LIBRARY FILE" "" "$1"
  awk 'BEGIN { for (i = 10000; i < 40000; i++)
    printf "\nTITLE %d - notes on title %d, in a line of some length, for the printer", i, i
    printf "\n" }'
}
day=$(head -c 77 "$E2E_META/part1" | tail -c 10)
[ "$day" = "$day_before" ] || [ "$day" = "$(date +%m-%d-%Y)" ] || e2e_fail "the printed heading is dated '$day'"
printout "$day" >"$E2E_META/expected"
cat "$E2E_META/part1" "$E2E_META/part2" >"$E2E_META/printed"
if ! cmp -s "$E2E_META/printed" "$E2E_META/expected"; then
  e2e_fail "the two readers got $(stat -c %s "$E2E_META/printed") bytes, not the $(stat -c %s "$E2E_META/expected") of the printout: $(cmp "$E2E_META/printed" "$E2E_META/expected" 2>&1 | head -1)"
fi

e2e_keys Space
e2e_wait_row 25 "$HINT"
echo "PASS: printer pipe"
