#!/usr/bin/env python3
"""The largest schedule with hard copy, run as a user runs it: the real KDL under a
pseudo-terminal of 80x25 (the session of terminal_bench.py), PRN a real file.

The files are those of schedule_bench (200 titles x 20 showtimes over dates 01 to 39, a LIBFIL of
100,000 entries), written by `schedule_bench ENTRIES DIR files`. The setup form is filled in
(hard copy, dates 01 to 39) and every date's overflow prompt is answered with Return, typed
ahead. Reports, from KDL's processor time in /proc/PID/schedstat (nanoseconds):
  - the work: from the Return that starts the schedule to its closing prompt, less what its two
    timed pauses cost (the pauses' processor time a second, measured on the welcome screen's
    pause of the same run, times the quiet time of the pauses);
  - `wc -l CURRFIL LIBFIL` in the same run (goal: the work at most 5 times that);
  - a timed pause against a wait for a key, a second of each: processor time and wake-ups
    (voluntary context switches in /proc/PID/status) (goal: the pause no dearer).

Usage: schedule_pty_bench.py PATH/TO/KDL PATH/TO/schedule_bench [--runs N] [--entries N]
       [--term TYPE]
Only the standard library is used.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_bench import Session  # noqa: E402

DOWN, RIGHT, RETURN = b"\x1bOB", b"\x1bOC", b"\r"
DATES_WITH_OVERFLOW = 39  # every date holds more than 25 showings
GOAL_WORK = 5.0
QUIET_PAUSE = 0.5  # no output for this long during the schedule: a timed pause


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


def one_run(binary, workdir, term):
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
    c_start, t_start = cpu_ns(s.pid), time.monotonic()
    s.send(RETURN + RETURN * DATES_WITH_OVERFLOW)
    done = b"Press any key to return to menu."
    quiet_time = 0.0
    last = time.monotonic()
    deadline = last + 120
    while done not in s.output[mark:]:
        data = s.pump(deadline - time.monotonic())
        if data is None:
            sys.exit("KDL ended during the schedule")
        now = time.monotonic()
        if now > deadline:
            sys.exit("timed out waiting for the closing prompt")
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
    return {
        "total": total,
        "pauses": pause_rate * quiet_time,
        "work": total - pause_rate * quiet_time,
        "quiet": quiet_time,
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
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    workdir = tempfile.mkdtemp(prefix="kdl-bench.")
    try:
        subprocess.run([os.path.abspath(args.schedule_bench), str(args.entries), workdir, "files"],
                       check=True, stdout=subprocess.DEVNULL)
        runs, wcs = [], []
        for _ in range(args.runs):
            runs.append(one_run(binary, workdir, args.term))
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
    print(f"Return to closing prompt, wall      : {med('wall'):.2f} s "
          f"(of which {med('quiet'):.2f} s timed pauses)")
    print(f"bytes sent to the terminal          : {med('sent') / 1e3:.0f} kB")
    print(f"KDL processor time, all             : {med('total') * 1000:.1f} ms")
    print(f"  of it the pauses                  : {med('pauses') * 1000:.1f} ms")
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
