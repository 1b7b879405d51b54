#!/usr/bin/env python3
"""Measures the terminal backend of the real KDL under a pseudo-terminal of 80x25.

Reports:
  - the time from start to the first drawn frame (the welcome screen),
  - the bytes sent for the first full menu screen (for comparison),
  - the bytes sent to the terminal for one arrow key in the menu (goal: at most 200),
  - the processor time KDL uses while it waits at the menu for 10 s (goal: under 0.05 s).

Usage: terminal_bench.py PATH/TO/KDL [--idle SECONDS]
Only the standard library is used.
"""

import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
QUIET = 0.3  # no output for this long: the screen is drawn


class Session:
    def __init__(self, binary, workdir, term):
        self.output = bytearray()
        self.t0 = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
                os.chdir(workdir)
                env = dict(os.environ, TERM=term, LC_ALL="C.UTF-8")
                env.pop("ESCDELAY", None)
                os.execve(binary, [binary], env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        self.first_byte = None

    def pump(self, timeout):
        """Reads what is there within timeout; returns the bytes read (b'' on timeout)."""
        ready, _, _ = select.select([self.fd], [], [], max(timeout, 0))
        if not ready:
            return b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return None  # the program has ended and the pty is closed
        if data and self.first_byte is None:
            self.first_byte = time.monotonic()
        self.output += data
        return data

    def wait_for(self, text, timeout=10.0):
        """Reads until text has appeared in the output; returns the moment it did."""
        needle = text.encode()
        deadline = time.monotonic() + timeout
        start = len(self.output)
        while needle not in self.output[max(0, start - len(needle)):]:
            if time.monotonic() > deadline:
                sys.exit(f"timed out waiting for {text!r}")
            if self.pump(deadline - time.monotonic()) is None:
                sys.exit(f"KDL ended while waiting for {text!r}")
        return time.monotonic()

    def quiet(self, period=QUIET, limit=10.0):
        """Reads until nothing has come for period; returns the number of bytes read."""
        count = 0
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            data = self.pump(period)
            if not data:
                break
            count += len(data)
        return count

    def send(self, data):
        os.write(self.fd, data)

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])  # utime, stime
        return ticks / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--term", default="xterm-256color")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    workdir = tempfile.mkdtemp(prefix="kdl-bench.")
    try:
        run(binary, workdir, args)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def run(binary, workdir, args):
    s = Session(binary, workdir, args.term)
    first_frame = s.wait_for("T E L E M I N D E R")
    s.quiet(0.1)
    welcome_bytes = len(s.output)

    s.wait_for("Press any key to continue.")
    s.quiet(0.1)
    s.send(b" ")
    s.wait_for("MONO monitor:")
    s.quiet(0.1)
    mark = len(s.output)
    s.send(b"C")
    s.wait_for("press 'Return' to select.")
    s.quiet()
    menu_bytes = len(s.output) - mark

    # Idle at the menu.
    cpu_before = s.cpu_seconds()
    idle_start = len(s.output)
    end = time.monotonic() + args.idle
    while time.monotonic() < end:
        s.pump(end - time.monotonic())
    idle_cpu = s.cpu_seconds() - cpu_before
    idle_bytes = len(s.output) - idle_start

    # One arrow key at a time; keypad mode is on, so the terminal sends the application form.
    arrows = []
    for key in [b"\x1bOB"] * 4 + [b"\x1bOA"] * 4:
        s.send(key)
        arrows.append(s.quiet())
    # Four downs and four ups: back on the first item; up once more is Quit.
    s.send(b"\x1bOA")
    s.quiet()
    s.send(b"\r")
    s.wait_for("To run again, type 'KDL'.")
    while s.pump(1.0) not in (None, b""):
        pass
    _, status, usage = os.wait4(s.pid, 0)
    os.close(s.fd)

    exit_code = os.waitstatus_to_exitcode(status)
    print(f"terminal type                    : {args.term}, {COLS}x{ROWS}")
    print(f"start to first byte              : {(s.first_byte - s.t0) * 1000:.1f} ms")
    print(f"start to first frame (welcome)   : {(first_frame - s.t0) * 1000:.1f} ms")
    print(f"welcome screen                   : {welcome_bytes} bytes")
    print(f"menu screen (full draw)          : {menu_bytes} bytes")
    print(f"one arrow key in the menu        : {min(arrows)}-{max(arrows)} bytes "
          f"(mean {sum(arrows) / len(arrows):.0f}; goal <= 200)")
    print(f"processor time idle at menu {args.idle:.0f} s : {idle_cpu:.3f} s (goal < 0.05 s)")
    print(f"bytes sent while idle            : {idle_bytes}")
    print(f"processor time, whole run        : {usage.ru_utime + usage.ru_stime:.3f} s")
    print(f"exit status                      : {exit_code}")
    ok = max(arrows) <= 200 and idle_cpu < 0.05 and exit_code == 0
    print("result                           : " + ("within the goals" if ok else "GOALS MISSED"))
    if not ok:
        sys.exit(1)


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    main()
