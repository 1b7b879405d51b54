#!/usr/bin/env python3
"""The largest schedule with hard copy, run as a user runs it: the real KDL under a
pseudo-terminal of 80x25 (the session of terminal_bench.py), PRN a real file.

The files are those of schedule_bench (200 titles x 20 showtimes over dates 01 to 39, a LIBFIL of
100,000 entries), written by `schedule_bench ENTRIES DIR files`. The setup form is filled in
(hard copy, dates 01 to 39) and every date's overflow prompt is answered with Return: typed
ahead, all at once; or with --paced as a user answers, each one once the screen has settled
and shows it (read from a model of the terminal's screen), so that every screen is drawn in
full at its wait, as a user sees it. Reports, from KDL's processor time in /proc/PID/schedstat
(nanoseconds):
  - the work: from the Return that starts the schedule to its closing prompt, less what its two
    timed pauses cost (the pauses' processor time a second, measured on the welcome screen's
    pause of the same run, times the quiet time of the pauses), and with --paced less what the
    waits at the prompts cost (a wait for a key's processor time a second, measured on the
    notice page, times the time the prompts stood answered by no one);
  - `wc -l CURRFIL LIBFIL` in the same run (goal: the work at most 5 times that);
  - a timed pause against a wait for a key, a second of each: processor time and wake-ups
    (voluntary context switches in /proc/PID/status) (goal: the pause no dearer).

Usage: schedule_pty_bench.py PATH/TO/KDL PATH/TO/schedule_bench [--runs N] [--entries N]
       [--term TYPE] [--paced]
Only the standard library is used.
"""

import argparse
import codecs
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_bench import COLS, ROWS, Session  # noqa: E402

DOWN, RIGHT, RETURN = b"\x1bOB", b"\x1bOC", b"\r"
DATES_WITH_OVERFLOW = 39  # every date holds more than 25 showings
GOAL_WORK = 5.0
QUIET_PAUSE = 0.5  # no output for this long during the schedule: a timed pause
SETTLED = 0.1  # paced: no output for this long, and the screen has settled
# Paced: texts of the schedule's waits for a key.
PROMPTS = ("Press 'RETURN'", "Press any key")
DONE = "Press any key to return to menu."


class Screen:
    """Just enough of a terminal to read the text that curses draws KDL's screens with: cursor
    moves, erases, the scroll region and scrolling, inserted and deleted characters and lines.
    Colours and character sets are passed over."""

    def __init__(self, rows=ROWS, cols=COLS):
        self.rows, self.cols = rows, cols
        self.cells = [[" "] * cols for _ in range(rows)]
        self.row = self.col = 0
        self.top, self.bottom = 0, rows - 1
        self.wrap = False  # a character at the last column: the next one starts a new line
        self.last = " "
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.pending = ""  # an escape sequence not yet whole

    def text(self, row):
        return "".join(self.cells[row])

    def feed(self, data):
        text = self.pending + self.decoder.decode(bytes(data))
        self.pending = ""
        i = 0
        while i < len(text):
            ch = text[i]
            if ch == "\x1b":
                used = self._escape(text, i)
                if used == 0:
                    self.pending = text[i:]
                    return
                i += used
                continue
            if ch == "\r":
                self.col, self.wrap = 0, False
            elif ch == "\n":
                self._line_feed()
            elif ch == "\b":
                self.col, self.wrap = max(0, self.col - 1), False
            elif ch >= " ":
                self._put(ch)
            i += 1

    def _put(self, ch):
        if self.wrap:
            self.col, self.wrap = 0, False
            self._line_feed()
        self.cells[self.row][self.col] = ch
        self.last = ch
        if self.col == self.cols - 1:
            self.wrap = True
        else:
            self.col += 1

    def _line_feed(self):
        if self.row == self.bottom:
            self._scroll(1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _scroll(self, n, top=None):
        """Rows from top to the region's bottom move up n (down for a negative n)."""
        top = self.top if top is None else top
        for _ in range(abs(n)):
            if n > 0:
                del self.cells[top]
                self.cells.insert(self.bottom, [" "] * self.cols)
            else:
                del self.cells[self.bottom]
                self.cells.insert(top, [" "] * self.cols)

    def _escape(self, text, i):
        """Carries out the sequence at text[i]; returns its length, 0 when it is cut short."""
        if i + 1 >= len(text):
            return 0
        kind = text[i + 1]
        if kind == "[":
            j = i + 2
            while j < len(text) and not ("@" <= text[j] <= "~"):
                j += 1
            if j >= len(text):
                return 0
            self._csi(text[i + 2:j], text[j])
            return j + 1 - i
        if kind == "]":  # an operating system command, up to BEL or ESC backslash
            for j in range(i + 2, len(text)):
                if text[j] == "\x07":
                    return j + 1 - i
                if text[j] == "\x1b" and j + 1 < len(text) and text[j + 1] == "\\":
                    return j + 2 - i
            return 0
        if kind in "()*+":  # a character set
            return 3 if i + 2 < len(text) else 0
        if kind == "M":  # reverse index
            if self.row == self.top:
                self._scroll(-1)
            elif self.row > 0:
                self.row -= 1
        return 2

    def _csi(self, params, final):
        private = params.startswith("?") or params.startswith(">")
        values = [int(v) if v.isdigit() else 0 for v in params.lstrip("?>").split(";")]
        n = max(values[0], 1)
        row, col = self.row, self.col
        if private or final in "mhlstn":
            return
        self.wrap = False
        blank = [" "]
        if final in "Hf":
            self.row = min(max(values[0], 1), self.rows) - 1
            self.col = min(max(values[1] if len(values) > 1 else 1, 1), self.cols) - 1
        elif final == "d":
            self.row = min(n, self.rows) - 1
        elif final in "G`":
            self.col = min(n, self.cols) - 1
        elif final == "A":
            self.row = max(row - n, 0)
        elif final == "B":
            self.row = min(row + n, self.rows - 1)
        elif final == "C":
            self.col = min(col + n, self.cols - 1)
        elif final == "D":
            self.col = max(col - n, 0)
        elif final == "K":
            start, end = {0: (col, self.cols), 1: (0, col + 1), 2: (0, self.cols)}.get(values[0], (0, 0))
            self.cells[row][start:end] = blank * (end - start)
        elif final == "J":
            if values[0] in (0, 1):
                rows = range(row + 1, self.rows) if values[0] == 0 else range(0, row)
                self._csi(str(values[0]), "K")
            else:
                rows = range(self.rows)
            for r in rows:
                self.cells[r] = [" "] * self.cols
        elif final == "X":
            end = min(col + n, self.cols)
            self.cells[row][col:end] = blank * (end - col)
        elif final == "P":
            line = self.cells[row]
            del line[col:col + n]
            line.extend(blank * (self.cols - len(line)))
        elif final == "@":
            line = self.cells[row]
            line[col:col] = blank * n
            del line[self.cols:]
        elif final == "b":
            for _ in range(n):
                self._put(self.last)
        elif final in "LM" and self.top <= row <= self.bottom:
            self._scroll(-n if final == "L" else n, top=row)
        elif final == "S":
            self._scroll(n)
        elif final == "T":
            self._scroll(-n)
        elif final == "r":
            self.top = max(values[0], 1) - 1
            self.bottom = min(values[1] if len(values) > 1 and values[1] else self.rows, self.rows) - 1
            self.row = self.col = 0

    def asks_for_key(self):
        return any(p in self.text(r) for r in range(self.rows) for p in PROMPTS)

    def shows(self, text):
        return any(text in self.text(r) for r in range(self.rows))


def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def wakeups(pid):
    """Times KDL gave up the processor to wait: one for every wake-up of a wait."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def wc_seconds(workdir, runs=7):
    times = []
    for _ in range(runs):
        pid = os.fork()
        if pid == 0:
            os.chdir(workdir)
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, 1)
            os.execvp("wc", ["wc", "-l", "CURRFIL", "LIBFIL"])
        _, status, usage = os.wait4(pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit("wc -l failed")
        times.append(usage.ru_utime + usage.ru_stime)
    return statistics.median(times)


def rate_over(s, seconds):
    """KDL's processor time and wake-ups a second while it sits for `seconds` with nothing sent
    to it."""
    c0, w0, t0 = cpu_ns(s.pid), wakeups(s.pid), time.monotonic()
    end = t0 + seconds
    while time.monotonic() < end:
        s.pump(end - time.monotonic())
    elapsed = time.monotonic() - t0
    return (cpu_ns(s.pid) - c0) / 1e9 / elapsed, (wakeups(s.pid) - w0) / elapsed


def one_run(binary, workdir, term, paced):
    s = Session(binary, workdir, term)
    s.wait_for("T E L E M I N D E R")  # the welcome screen: its pause has begun
    s.quiet(0.1)  # drawn to its end
    # 0.7 s of the welcome screen's pause of 2 s, which lasts at least 1 s from its start and
    # began just before the screen came.
    pause_rate, pause_wakeups = rate_over(s, 0.7)
    s.wait_for("Press any key to continue.")
    s.quiet(0.2)
    key_rate, key_wakeups = rate_over(s, 2.0)  # a wait for a key, on the first notice page
    s.send(b" ")
    s.wait_for("MONO monitor:")
    s.quiet(0.1)
    s.send(b"C")
    s.wait_for("press 'Return' to select.")
    s.quiet(0.2)
    s.send(DOWN * 2)  # Generate TV schedule
    s.quiet(0.2)
    s.send(RETURN)
    s.wait_for("Enter ending date")
    s.quiet(0.2)
    s.send(DOWN * 2 + RIGHT + DOWN + b"0139")  # hard copy; dates 01 to 39
    s.quiet(0.3)
    mark = len(s.output)
    screen = Screen()
    screen.feed(s.output)
    c_start, t_start = cpu_ns(s.pid), time.monotonic()
    s.send(RETURN if paced else RETURN + RETURN * DATES_WITH_OVERFLOW)
    done = DONE.encode()
    quiet_time = 0.0  # the timed pauses
    prompt_time = 0.0  # paced: prompts on the screen, not yet answered
    answered = 0
    changed = False  # paced: output since the last Return
    last = time.monotonic()
    deadline = last + 120
    while done not in s.output[mark:] and not (paced and screen.shows(DONE)):
        data = s.pump(min(SETTLED, deadline - time.monotonic()) if paced else
                      deadline - time.monotonic())
        if data is None:
            sys.exit("KDL ended during the schedule")
        now = time.monotonic()
        if now > deadline:
            sys.exit("timed out waiting for the closing prompt")
        if not data:
            # Settled: a user who sees a prompt answers it; anything else is a timed pause.
            if paced and changed and screen.asks_for_key():
                prompt_time += now - last
                s.send(RETURN)
                answered += 1
                changed = False
                last = now
            continue
        if paced:
            screen.feed(data)
            changed = True
        if now - last >= QUIET_PAUSE:
            quiet_time += now - last
        last = now
    c_end, t_end = cpu_ns(s.pid), time.monotonic()
    sent = len(s.output) - mark
    s.send(b" ")
    s.quiet(0.3)
    s.send(DOWN + RETURN)  # from Generate TV schedule to Quit
    s.wait_for("To run again, type 'KDL'.")
    while s.pump(1.0) not in (None, b""):
        pass
    os.waitpid(s.pid, 0)
    os.close(s.fd)
    total = (c_end - c_start) / 1e9
    waits = pause_rate * quiet_time + key_rate * prompt_time
    return {
        "total": total,
        "pauses": waits,
        "work": total - waits,
        "quiet": quiet_time,
        "prompt_time": prompt_time,
        "answered": answered,
        "wall": t_end - t_start,
        "pause_rate": pause_rate,
        "key_rate": key_rate,
        "sent": sent,
        "pause_wakeups": pause_wakeups,
        "key_wakeups": key_wakeups,
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("schedule_bench")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--entries", type=int, default=100000)
    parser.add_argument("--term", default="xterm-256color")
    parser.add_argument("--paced", action="store_true",
                        help="answer each prompt once the screen has settled, as a user does")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    workdir = tempfile.mkdtemp(prefix="kdl-bench.")
    try:
        subprocess.run([os.path.abspath(args.schedule_bench), str(args.entries), workdir, "files"],
                       check=True, stdout=subprocess.DEVNULL)
        runs, wcs = [], []
        for _ in range(args.runs):
            runs.append(one_run(binary, workdir, args.term, args.paced))
            wcs.append(wc_seconds(workdir))
        prn = os.path.getsize(os.path.join(workdir, "PRN")) / args.runs
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    def med(key):
        return statistics.median(r[key] for r in runs)

    wc = statistics.median(wcs)
    work = med("work")
    pause, key = med("pause_rate"), med("key_rate")
    print(f"files                               : schedule_bench's, LIBFIL of {args.entries} "
          f"entries; {args.runs} runs, {args.term}; PRN {prn / 1e3:.0f} kB a run")
    if args.paced:
        print(f"prompts                             : {med('answered'):.0f} answered as the "
              f"screen settled ({SETTLED:.1f} s without output), standing "
              f"{med('prompt_time') / max(med('answered'), 1) * 1000:.0f} ms each")
    else:
        print(f"prompts                             : {DATES_WITH_OVERFLOW} Returns typed ahead")
    print(f"Return to closing prompt, wall      : {med('wall'):.2f} s "
          f"(of which {med('quiet'):.2f} s timed pauses)")
    print(f"bytes sent to the terminal          : {med('sent') / 1e3:.0f} kB")
    print(f"KDL processor time, all             : {med('total') * 1000:.1f} ms")
    print("  of it the pauses" + (" and prompts" if args.paced else " " * 12) +
          f"      : {med('pauses') * 1000:.1f} ms")
    print(f"  the work                          : {work * 1000:.1f} ms")
    print(f"wc -l CURRFIL LIBFIL                : {wc * 1000:.1f} ms")
    print(f"work against wc -l                  : {work / wc:.1f} x (goal <= {GOAL_WORK:.0f})")
    print(f"a timed pause, a second             : {pause * 1000:.2f} ms processor, "
          f"{med('pause_wakeups'):.1f} wake-ups")
    print(f"a wait for a key, a second          : {key * 1000:.2f} ms processor, "
          f"{med('key_wakeups'):.1f} wake-ups (the pause's goal: no more)")
    # The pause's window is short (0.7 s, about three wake-ups), so a tenth of a millisecond a
    # second is within the error of the measure.
    ok = (work / wc <= GOAL_WORK and pause <= key + 0.0001 and
          med("pause_wakeups") <= med("key_wakeups") + 0.5)
    print("result                              : " + ("within the goals" if ok else "GOALS MISSED"))
    if not ok:
        sys.exit(1)


if __name__ == "__main__":
    main()
