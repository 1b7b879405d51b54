"""Times KDL's subcommands against cat on the same files: processor time (user + system) of
each finished child, from getrusage, the commands taken in turn (cat, schedule, export-ical,
cat, ...) so that a drift of the machine's speed touches all alike. Prints the medians and the
median of the ratios taken run by run.
    subcommands_bench.py KDL DIRECTORY RUNS
"""
import os
import resource
import statistics
import subprocess
import sys


def cpu_of(argv, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(os.devnull, "wb") as null:
        subprocess.run(argv, cwd=cwd, stdout=null, stderr=null, check=True,
                       env=dict(os.environ, SOURCE_DATE_EPOCH="1797953400"))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    kdl, cwd, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    commands = {
        "cat CURRFIL LIBFIL": ["cat", "CURRFIL", "LIBFIL"],
        "KDL schedule --to 39": [kdl, "schedule", "--to", "39"],
        "KDL export-ical": [kdl, "export-ical"],
    }
    times = {name: [] for name in commands}
    for name, argv in commands.items():  # one warm-up each: the files in the page cache
        cpu_of(argv, cwd)
    for _ in range(runs):
        for name, argv in commands.items():
            times[name].append(cpu_of(argv, cwd))
    sizes = sum(os.path.getsize(os.path.join(cwd, f)) for f in ("CURRFIL", "LIBFIL"))
    print(f"CURRFIL 200 titles x 20 showtimes, LIBFIL 100,000 entries ({sizes / 1e6:.1f} MB); "
          f"{runs} runs each, processor time (user + system)")
    base = times["cat CURRFIL LIBFIL"]
    for name, values in times.items():
        line = f"  {name:<22} {statistics.median(values) * 1000:7.1f} ms"
        if values is not base:
            ratio = statistics.median(v / b for v, b in zip(values, base) if b > 0)
            line += f"   {ratio:5.2f} x cat (goal: at most 3)"
        print(line)


main()
