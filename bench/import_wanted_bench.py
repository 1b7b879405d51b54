#!/usr/bin/env python3
"""KDL import-xmltv with a WANTED file of 200 rules against the same import without one.

Usage: python3 bench/import_wanted_bench.py [PATH/TO/KDL] [--runs N] [--rules N]

The listing is the import benchmark's (bench/make_xmltv.py: about 100 MB, 440 channels over two
weeks), the rules bench/make_wanted.py's: rules for the library's films, for series that the
library lacks, prefixes and wishes not on this fortnight. Each import runs in its own copy of
the sample CURRFIL and LIBFIL; the first run writes CURRFIL, and the timed ones find every
showing there already but read, match and judge the whole listing all the same. The two are run
in turn, A B A B ..., and each run's processor time (user + system, from the kernel's account of
the finished child) is taken; the medians and the median of the ratios pair by pair are
printed. Goal: the import with the rules takes at most 1.1 times the processor time of the
import without them. Run on demand, not by ctest. Without a path, builds KDL (Release) in
build-bench next to the sources.
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
GOAL = 1.1


def build():
    out = os.path.join(SOURCE, "build-bench")
    subprocess.run(["cmake", "-S", SOURCE, "-B", out, "-DCMAKE_BUILD_TYPE=Release",
                    "-DKDL_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", out, "-j8", "--target", "KDL"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(out, "KDL")


def cpu_seconds(command, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} in {cwd}: status {done.returncode}: "
                 f"{done.stderr.decode(errors='replace')}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kdl", nargs="?")
    ap.add_argument("--runs", type=int, default=9)
    ap.add_argument("--rules", type=int, default=200)
    args = ap.parse_args()
    kdl = os.path.abspath(args.kdl) if args.kdl else build()
    work = tempfile.mkdtemp(prefix="kdl-wanted-bench.")
    try:
        listing = os.path.join(work, "listing.xml")
        print("Making the listing and the rules ...", file=sys.stderr)
        subprocess.run([sys.executable, os.path.join(HERE, "make_xmltv.py"), listing], check=True)
        dirs = {}
        for name in ("with", "without"):
            d = os.path.join(work, name)
            os.mkdir(d)
            for f in ("CURRFIL", "LIBFIL"):
                shutil.copy(os.path.join(SOURCE, "samples", f), d)
            dirs[name] = d
        subprocess.run([sys.executable, os.path.join(HERE, "make_wanted.py"),
                        os.path.join(dirs["with"], "WANTED"), "--rules", str(args.rules)],
                       check=True)
        command = [kdl, "import-xmltv", "--tz=UTC", "--month=2026-12", listing]
        for name, d in dirs.items():  # the first runs write CURRFIL
            report = subprocess.run(command, cwd=d, capture_output=True, text=True, check=True)
            print(f"--- the first import {name} the rules:\n{report.stdout}", end="")
        times = {"with": [], "without": []}
        for _ in range(args.runs):
            for name in ("with", "without"):
                times[name].append(cpu_seconds(command, dirs[name]))
        ratios = [a / b for a, b in zip(times["with"], times["without"])]
        for name in ("with", "without"):
            t = times[name]
            print(f"{name:>7} the rules: processor seconds min {min(t):.3f}  median "
                  f"{statistics.median(t):.3f}  max {max(t):.3f}  ({len(t)} runs)")
        ratio = statistics.median(ratios)
        print(f"with/without, pair by pair: min {min(ratios):.3f}  median {ratio:.3f}  "
              f"max {max(ratios):.3f}")
        print(f"goal: at most {GOAL}: {'met' if ratio <= GOAL else 'MISSED'}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
