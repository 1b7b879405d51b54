#!/usr/bin/env bash
# `KDL schedule` writes exactly what the full-screen schedule prints to PRN with hard copy on
# the same files and choices: the sample month (a Thursday the 1st), civilian time, dates 01
# to 39. Then onto a full device and with CURRFIL missing (a pipe that closes early and a
# file-size limit: test_subcommand_outputs.sh).
source "$(dirname "$0")/lib.sh"
E2E_TIMEOUT=${E2E_TIMEOUT:-30}  # the schedule's timed pauses take five seconds
e2e_init "${1:-}"
here=$(cd "$(dirname "$0")/../.." && pwd)
cp "$here/samples/CURRFIL" "$here/samples/LIBFIL" "$E2E_DIR/"

e2e_start
e2e_to_menu
e2e_keys Down Down Enter  # Generate TV schedule
e2e_wait_row 24 "Done: Press 'RETURN' to start schedule (printer ready?) or 'ESC' for menu."
e2e_keys Right Down Down Right Down  # THU, civilian, hard copy, the starting date
e2e_type 0139                        # dates 01 to 39; the pointer goes on to the last line
e2e_wait_cell 24 1 "fg=11 bg=4 blink"
e2e_keys Enter
e2e_wait_text "Press any key to return to menu."
[ -s "$E2E_DIR/PRN" ] || e2e_fail "the full-screen schedule printed nothing"

cd "$E2E_DIR" || exit 1
# October 2026 begins on a Thursday; the heading's date is today's, as on the screen.
"$E2E_BIN" schedule --month 2026-10 --to 39 >"$E2E_META/out" 2>"$E2E_META/err"
status=$?
[ "$status" -eq 0 ] || e2e_fail "KDL schedule ended with status $status: $(cat "$E2E_META/err")"
[ ! -s "$E2E_META/err" ] || e2e_fail "KDL schedule wrote messages: $(cat "$E2E_META/err")"
cmp "$E2E_META/out" PRN || e2e_fail "KDL schedule differs from PRN:
$(diff <(cat -A PRN) <(cat -A "$E2E_META/out") | head -20)"

echo "--- standard output on a full device: status 1 and what the system said"
# A schedule of one showing, smaller than the stream's buffer: the device refuses it only when
# it is flushed.
small=$E2E_META/small
mkdir "$small"
printf 'NEWS\r\n 5011900\r\n' >"$small/CURRFIL"
printf 'NEWS\r\nHeadlines.\r\n' >"$small/LIBFIL"
(cd "$small" && "$E2E_BIN" schedule --month 2026-10 >/dev/full 2>"$E2E_META/err")
status=$?
[ "$status" -eq 1 ] || e2e_fail "onto /dev/full: status $status"
[ "$(cat "$E2E_META/err")" = "KDL schedule: cannot write standard output: No space left on device" ] ||
  e2e_fail "onto /dev/full: $(cat "$E2E_META/err")"

echo "--- no CURRFIL: status 1, nothing on standard output"
mkdir "$E2E_META/empty"
(cd "$E2E_META/empty" && "$E2E_BIN" schedule >"$E2E_META/out" 2>"$E2E_META/err")
status=$?
[ "$status" -eq 1 ] || e2e_fail "without CURRFIL: status $status"
[ ! -s "$E2E_META/out" ] || e2e_fail "without CURRFIL something was written"
[ "$(cat "$E2E_META/err")" = "KDL schedule: cannot open CURRFIL: No such file or directory" ] ||
  e2e_fail "without CURRFIL: $(cat "$E2E_META/err")"
echo "PASS: KDL schedule"
