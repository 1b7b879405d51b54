#!/usr/bin/env python3
"""Measures how soon the wait message of a long rewrite reaches the terminal.

The real KDL runs under a pseudo-terminal of 80x25 (the session of terminal_bench.py) on a large
LIBFIL: Locate title stops at its first record, and Delete title rebuilds the whole file. Reports
the time from the Return that starts Delete title to the first byte of "Please wait." on the
terminal (goal: about 100 ms at most), and to "Title deleted." (the whole rebuild). A delete that
ends within the goal may end before its wait message is due (the screen is shown a frame at a
time, and the message then never reaches the terminal): the user waited for nothing, and such
runs are counted apart; one that ends later without the message misses the goal.

Usage: delete_wait_bench.py PATH/TO/KDL [--megabytes N] [--runs N]
Only the standard library is used.
"""

import argparse
import os
import shutil
import signal
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_bench import Session  # noqa: E402

DOWN, ESC, RETURN = b"\x1bOB", b"\x1b", b"\r"
GOAL_MS = 100.0


def make_library(path, megabytes):
    record = b"A SHOW OF THE LIBRARY\r\n" + b"notes " * 40 + b"\r\n"
    with open(path, "wb") as f:
        f.write(b"FIRST OF ALL\r\nthe record that is deleted\r\n")
        chunk = record * 4096
        for _ in range(max(1, megabytes * (1 << 20) // len(chunk))):
            f.write(chunk)


def watch(s, start):
    """Reads until "Title deleted." has come; returns the moments "Please wait." (None when it
    never came before it) and "Title deleted." came, as far as the reads can tell."""
    wait, done = b"Please wait.", b"Title deleted."
    waited = None
    deadline = time.monotonic() + 120
    while True:
        if waited is None and wait in s.output[start:]:
            waited = time.monotonic()
        if done in s.output[start:]:
            return waited, time.monotonic()
        if time.monotonic() > deadline:
            sys.exit("timed out waiting for 'Title deleted.'")
        if s.pump(deadline - time.monotonic()) is None:
            sys.exit("KDL ended during Delete title")


def one_run(binary, workdir, term):
    s = Session(binary, workdir, term)
    s.wait_for("Press any key to continue.")
    s.quiet(0.1)
    s.send(b" ")
    s.wait_for("MONO monitor:")
    s.quiet(0.1)
    s.send(b"C")
    s.wait_for("press 'Return' to select.")
    s.quiet(0.2)
    s.send(DOWN + RETURN)  # Use LIBRARY file: the EDIT menu, Locate title
    s.quiet(0.2)
    s.send(RETURN)
    s.wait_for("SEARCH TERM")
    s.quiet(0.1)
    s.send(b"first" + RETURN)
    s.wait_for("to continue searching:")
    s.quiet(0.1)
    s.send(ESC)
    s.quiet(0.3)
    s.send(DOWN)  # from Change title or data to Delete title
    s.quiet(0.2)
    mark = len(s.output)
    start = time.monotonic()
    s.send(RETURN)
    waited, done = watch(s, mark)
    os.kill(s.pid, signal.SIGTERM)
    while s.pump(1.0) not in (None, b""):
        pass
    os.waitpid(s.pid, 0)
    os.close(s.fd)
    return (None if waited is None else (waited - start) * 1000), (done - start) * 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--megabytes", type=int, default=215)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--term", default="xterm-256color")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    workdir = tempfile.mkdtemp(prefix="kdl-bench.")
    try:
        library = os.path.join(workdir, "LIBFIL")
        results = []
        for _ in range(args.runs):
            make_library(library, args.megabytes)  # each run deletes its first record
            results.append(one_run(binary, workdir, args.term))
        size = os.path.getsize(library) / (1 << 20)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    waits = [w for w, _ in results if w is not None]
    totals = [t for _, t in results]
    # Without the message, the first thing the user saw was the result.
    early = [t for w, t in results if w is None and t <= GOAL_MS]
    never = [t for w, t in results if w is None and t > GOAL_MS]
    print(f"LIBFIL                                 : {size:.0f} MB, {args.runs} runs, {args.term}")
    if waits:
        print(f"Return to first byte of 'Please wait.' : median {statistics.median(waits):.1f} ms "
              f"(max {max(waits):.1f}; goal <= {GOAL_MS:.0f})")
    if early:
        print(f"ended before 'Please wait.' was due    : in {len(early)} of {len(results)} runs, "
              f"the result within the goal (max {max(early):.1f} ms)")
    if never:
        print(f"'Please wait.' never shown             : in {len(never)} of {len(results)} runs, "
              f"which took up to {max(never):.0f} ms")
    print(f"Return to 'Title deleted.'             : median {statistics.median(totals):.0f} ms")
    ok = not never and all(w <= GOAL_MS for w in waits)
    print("result                                 : " + ("within the goal" if ok else "GOAL MISSED"))
    if not ok:
        sys.exit(1)

if __name__ == "__main__":
    main()
