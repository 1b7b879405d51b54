#!/usr/bin/env bash
# Signals that used to leave the terminal broken. PRN is a FIFO whose reader goes away in the
# middle of a print: the failed write meets the printer prompt (no death by SIGPIPE), and Esc
# goes back to the menu. Then SIGUSR1 ends the program like SIGTERM: status 138, the terminal
# modes restored and the last screen left as text. Then SIGHUP ends a KDL that waits to write
# to a pipe whose reader never reads, and the next KDL can start. Last, SIGTERM ends a KDL whose
# first write to the printer meets a pipe that is full already, so that nothing of it went in
# (a write that the kernel restarted after the signal would wait for ever).
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

PROMPT="Printer needs attention. Hit 'Return' when ready to continue or 'Esc' for menu."
HINT="Use arrow keys to move between and within menus; press 'Return' to select."

# A library whose printed listing is larger than a pipe holds (64 KB).
records=()
for i in $(seq 1 400); do records+=("TITLE $i" "$(printf 'notes %.0s' $(seq 1 40))"); done
e2e_write_records "$E2E_DIR/LIBFIL" "${records[@]}"
mkfifo "$E2E_DIR/PRN"

e2e_start
e2e_to_menu
kdl=$(e2e_pid)
e2e_keys Down Enter  # Use LIBRARY file
e2e_wait_row 3 "LIBFIL"
e2e_keys Right Right Down Down  # DISPLAY, Print (printer)
e2e_wait_cell 15 28 "fg=4 bg=7"

echo "--- the printer's reader goes away while KDL waits to write"
sleep 3600 <"$E2E_DIR/PRN" &  # opens PRN for reading once KDL opens it for writing; never reads
reader=$!
trap 'kill "$reader" 2>/dev/null; e2e_cleanup' EXIT
e2e_wait "the reader to open PRN" e2e_reader_waits "$reader"
e2e_keys Enter
blocked() { grep -q pipe_write "/proc/$kdl/wchan" 2>/dev/null; }
e2e_wait "KDL to fill the pipe and wait to write more" blocked
kill "$reader"
e2e_wait_row 25 "$PROMPT"
[ -s "$E2E_META/status" ] && e2e_fail "KDL ended: status $(cat "$E2E_META/status")"
e2e_keys Escape
e2e_wait_row 25 "$HINT"

echo "--- SIGUSR1 ends KDL through its exit path"
kill -USR1 "$kdl"
status=$(e2e_wait_exit)
[ "$status" = 138 ] || e2e_fail "SIGUSR1: exit status '$status', expected 138"
modes=$(cat "$E2E_META/stty")
for mode in icanon echo icrnl onlcr isig; do
  grep -qE "(^|[[:space:]])$mode([[:space:]]|$)" <<<"$modes" ||
    e2e_fail "terminal mode '$mode' not restored after KDL ended: $modes"
done
e2e_has_text "$HINT" || e2e_fail "the last screen was not left on the terminal"

echo "--- SIGHUP ends KDL while it waits to write to a printer pipe that is never read"
e2e_start
e2e_to_menu
kdl=$(e2e_pid)
e2e_keys Down Enter  # Use LIBRARY file
e2e_wait_row 3 "LIBFIL"
e2e_keys Right Right Down Down  # DISPLAY, Print (printer)
e2e_wait_cell 15 28 "fg=4 bg=7"
sleep 3600 <"$E2E_DIR/PRN" &  # holds the pipe open and never reads it
reader=$!
e2e_wait "the reader to open PRN" e2e_reader_waits "$reader"
e2e_keys Enter
e2e_wait "KDL to fill the pipe and wait to write more" blocked
kill -HUP "$kdl"
status=$(e2e_wait_exit)
[ "$status" = 129 ] || e2e_fail "SIGHUP while writing: exit status '$status', expected 129"
modes=$(cat "$E2E_META/stty")
for mode in icanon echo icrnl onlcr isig; do
  grep -qE "(^|[[:space:]])$mode([[:space:]]|$)" <<<"$modes" ||
    e2e_fail "terminal mode '$mode' not restored after SIGHUP: $modes"
done
# The lock went with it: the next KDL starts while the pipe's reader is still there.
e2e_start
e2e_to_menu
kill "$reader"

echo "--- SIGTERM ends KDL while its first write waits on a printer pipe that is already full"
command -v python3 >/dev/null ||
  e2e_fail "python3 is needed to fill the printer pipe: install the Debian package python3"
kdl=$(e2e_pid)
e2e_keys Down Enter  # Use LIBRARY file
e2e_wait_row 3 "LIBFIL"
e2e_keys Right Right Down Down  # DISPLAY, Print (printer)
e2e_wait_cell 15 28 "fg=4 bg=7"
# A reader that never reads holds PRN open and fills the pipe to the last byte first.
python3 -c '
import os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NONBLOCK)
for size in (4096, 1):
    try:
        while True:
            os.write(fd, b"x" * size)
    except BlockingIOError:
        pass
open(sys.argv[2], "w").close()
time.sleep(3600)
' "$E2E_DIR/PRN" "$E2E_META/pipe-full" &
reader=$!
e2e_wait "the printer pipe to be full" test -e "$E2E_META/pipe-full"
e2e_keys Enter
e2e_wait "KDL to wait to write to the full pipe" blocked
kill -TERM "$kdl"
status=$(e2e_wait_exit)
[ "$status" = 143 ] || e2e_fail "SIGTERM on a write to a full pipe: exit status '$status', expected 143"
modes=$(cat "$E2E_META/stty")
for mode in icanon echo icrnl onlcr isig; do
  grep -qE "(^|[[:space:]])$mode([[:space:]]|$)" <<<"$modes" ||
    e2e_fail "terminal mode '$mode' not restored after SIGTERM: $modes"
done
kill "$reader"

echo "PASS: signals"
