#!/usr/bin/env python3
"""Kills KDL with SIGKILL at random moments while it rewrites a large title file, and checks
that the file is always whole: byte for byte either its old content or its new one.

Each kill runs the real program in a tmux pane of its own (80x25, its own server and a fresh
directory holding a copy of a large LIBFIL), drives it by its keys to one rewrite, presses the
key that starts it, waits a random time and sends SIGKILL. The rewrites are:

  change-title  Locate a record, Change title or data: overwrite the title's first letter, SAVE
  change-data   the same, overwriting the first four characters of the data line
  delete        Locate a record, Delete title
  clear         Clear file, start anew, answered Y
  alphabetize   Alphabetize file

The new content of each is worked out here from the operation's rule, not taken from a run.
Before the kills, one run of each operation without a kill measures how long it takes and how
long the new file stands beside the old one before taking its place, and must leave exactly
the new content. One kill in three comes at a random moment of the whole operation; the others
at a random moment from the appearance of the new file to a little after it took the old one's
place, the moments at which a rewrite in place would leave a broken file.

  crash_kill.py KDL [--kills 100] [--records 50000] [--workers 4] [--seed N] [--ops a,b]

Exit status 0 when every kill left the file whole and every measuring run left the expected
content; a summary line per operation says how many kills found the old content, how many the
new, and how many struck while the replacement was being written.
"""

import argparse
import json
import os
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

OPS = ["change-title", "change-data", "delete", "clear", "alphabetize"]
HINT = "Use arrow keys to move between and within menus; press 'Return' to select."
ACTIVE = "LIBFIL"
REPLACEMENT = ACTIVE + ".new"  # where the program writes a new file before renaming it
TIMEOUT = 30.0


# ---------------------------------------------------------------- the file and its rewrites

WORDS = ("night day river city star last great little house road dark secret return king "
         "queen summer winter island storm silver golden long lost man woman journey hour "
         "empire garden ship fire ice moon sun time war peace love west north").upper().split()
FILLER = ("A drama of two families over three decades; scene at 0.25, the trial at 1.10. "
          "Remade twice, never bettered. Based on the novel; the score won an award. "
          "Notes: filmed on location, black and white, restored print.")

# Initial characters of the titles: every letter, and every character above "Z" (titles from
# other programs, in other languages), so that no letter has more titles than one sorting
# group holds (300) even in a large library.
INITIALS = [bytes([c]) for c in range(ord("A"), ord("Z") + 1)] + \
    [bytes([c]) for c in range(ord("Z") + 1, 256)]


def make_records(count, rng):
    if count > 300 * len(INITIALS):
        sys.exit(f"at most {300 * len(INITIALS)} records fit the sorting groups")
    records = []
    for i in range(count):
        initial = INITIALS[rng.randrange(len(INITIALS))]
        words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 4)))
        title = initial + f"{words} {i:05d}".encode()
        title = title[:72]
        start = rng.randrange(len(FILLER) // 2)
        data = f"REF {i:06d}; ".encode() + FILLER[start:start + rng.randint(20, 190)].encode()
        records.append((title, data.rstrip(b" ")))
    # No initial may hold more than 300 titles: move any excess to initials with room.
    counts = {}
    for t, _ in records:
        counts[t[:1]] = counts.get(t[:1], 0) + 1
    spare = [c for c in INITIALS if counts.get(c, 0) < 300]
    for n, (t, d) in enumerate(records):
        if counts[t[:1]] > 300:
            counts[t[:1]] -= 1
            while counts.get(spare[0], 0) >= 300:
                spare.pop(0)
            counts[spare[0]] = counts.get(spare[0], 0) + 1
            records[n] = (spare[0] + t[1:], d)
    return records


def file_bytes(records):
    return b"".join(t + b"\r\n" + d + b"\r\n" for t, d in records)


def expected_after(op, records, k):
    """The file after the operation, from its rule; k is the located record (0-based)."""
    if op == "clear":
        return b""
    if op == "alphabetize":  # ascending by title, byte by byte; titles here are unique
        return file_bytes(sorted(records, key=lambda r: r[0]))
    if op == "delete":
        return file_bytes(records[:k] + records[k + 1:])
    title, data = records[k]
    if op == "change-title":  # "q" typed over the first character, upper-cased in the title
        title = (b"Q" + title[1:]).strip(b" ")
    else:  # "NEW " typed over the first four characters of the data line
        title = title.strip(b" ")
        data = (b"NEW " + data[4:]).strip(b" ")
    return file_bytes(records[:k] + [(title, data)] + records[k + 1:])


def search_term(k):
    return f"REF {k:06d};"


# ---------------------------------------------------------------- the program in a tmux pane

class Pane:
    def __init__(self, kdl, directory):
        self.kdl = kdl
        self.dir = directory
        self.socket = f"kdl-crash-{os.getpid()}-{random.getrandbits(32)}"
        self.status_file = os.path.join(directory, ".status")

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-u", "-L", self.socket, "-f", "/dev/null", *args],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              check=check, timeout=TIMEOUT)

    def start(self, work):
        self.work = work
        command = (f"cd '{work}' && env TERM=xterm-256color '{self.kdl}'; "
                   f"echo $? > '{self.status_file}'; exec sleep 3600")
        self.tmux("new-session", "-d", "-s", "k", "-x", "80", "-y", "25", command,
                  ";", "set-option", "-g", "status", "off",
                  ";", "set-option", "-g", "remain-on-exit", "on")

    def stop(self):
        self.tmux("kill-server", check=False)

    def rows(self):
        out = self.tmux("capture-pane", "-p", "-t", "k", check=False).stdout
        lines = out.split("\n")
        return [""] + [line.rstrip() for line in lines] + [""] * 30  # rows from 1

    def keys(self, *names):
        self.tmux("send-keys", "-t", "k", *names)

    def type(self, text):
        self.tmux("send-keys", "-t", "k", "-l", "--", text)

    def wait(self, what, test):
        deadline = time.monotonic() + TIMEOUT
        while True:
            rows = self.rows()
            if test(rows):
                return rows
            if os.path.exists(self.status_file):
                rows = self.rows()
                if test(rows):
                    return rows
                raise RuntimeError(f"KDL ended while waiting for {what}:\n" + "\n".join(rows[1:26]))
            if time.monotonic() > deadline:
                raise RuntimeError(f"timed out waiting for {what}:\n" + "\n".join(rows[1:26]))
            time.sleep(0.01)

    def wait_row(self, row, text):
        return self.wait(f"'{text}' on row {row}", lambda rows: text in rows[row])

    def pid(self):
        shell = self.tmux("display-message", "-p", "-t", "k", "#{pane_pid}").stdout.strip()
        out = subprocess.run(["pgrep", "-P", shell, "-x", os.path.basename(self.kdl)],
                             stdout=subprocess.PIPE, text=True).stdout.split()
        if not out:
            raise RuntimeError("KDL is not running in the pane")
        return int(out[0])

    def status(self):
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(self.status_file) or os.path.getsize(self.status_file) == 0:
            if time.monotonic() > deadline:
                raise RuntimeError("KDL did not end")
            time.sleep(0.01)
        with open(self.status_file) as f:
            return int(f.read().strip())


def highlighted(pane, row, col):
    """True when the cell shows blue on light grey, the highlight of menus."""
    out = pane.tmux("capture-pane", "-p", "-e", "-t", "k", "-S", str(row - 1), "-E",
                    str(row - 1), check=False).stdout
    return cell_colors(out, col) == ("4", "7")


def cell_colors(line, col):
    fg = bg = "d"
    n = i = 0
    while i < len(line):
        if line[i] == "\x1b" and line[i + 1:i + 2] == "[":
            j = i + 2
            while j < len(line) and not line[j].isalpha():
                j += 1
            if line[j:j + 1] == "m":
                ps = [p or "0" for p in line[i + 2:j].split(";")]
                k = 0
                while k < len(ps):
                    p = int(ps[k])
                    if p == 0:
                        fg = bg = "d"
                    elif 30 <= p <= 37:
                        fg = str(p - 30)
                    elif 40 <= p <= 47:
                        bg = str(p - 40)
                    elif 90 <= p <= 97:
                        fg = str(p - 90 + 8)
                    elif p in (38, 48) and k + 2 < len(ps) and ps[k + 1] == "5":
                        if p == 38:
                            fg = ps[k + 2]
                        else:
                            bg = ps[k + 2]
                        k += 2
                    k += 1
            i = j + 1
            continue
        n += 1
        if n == col:
            return fg, bg
        i += 1
    return None


def wait_highlight(pane, row, col):
    deadline = time.monotonic() + TIMEOUT
    while not highlighted(pane, row, col):
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for the highlight at {row},{col}:\n" +
                               "\n".join(pane.rows()[1:26]))
        time.sleep(0.01)


# ---------------------------------------------------------------- the roads to each rewrite

DONE = {  # what the screen shows once the operation has finished
    "change-title": (25, f"{ACTIVE} rebuilt.  Press any key to return to menu."),
    "change-data": (25, f"{ACTIVE} rebuilt.  Press any key to return to menu."),
    "delete": (8, "Title deleted.  Press any key to return to menu."),
    "clear": (8, f"{ACTIVE} cleared.  Press any key to return to menu."),
    "alphabetize": (10, f"{ACTIVE} alphabetized."),
}


def prepare(pane, op, k):
    """Drives KDL from its start to the key that begins the rewrite (not pressed)."""
    pane.wait(" the notice page", lambda r: "Press any key to continue." in r[25])
    pane.keys("Space")
    pane.wait_row(23, "enter M if you have a MONO monitor:")
    pane.type("C")
    pane.wait_row(25, HINT)
    pane.keys("Down")
    wait_highlight(pane, 13, 28)
    pane.keys("Enter")  # Use LIBRARY file
    pane.wait_row(3, "LIBFIL")
    if op.startswith("change") or op == "delete":
        pane.keys("Enter")  # Locate title
        pane.wait_row(8, "Enter TITLE or other SEARCH TERM or 'RETURN' if done:")
        pane.type(search_term(k))
        pane.keys("Enter")
        pane.wait_row(17, "Press 'ESC' for EDIT menu or 'RETURN' to continue searching:")
        pane.keys("Escape")
        pane.wait_row(20, "Title: ")
        wait_highlight(pane, 13, 28)
        if op == "delete":
            pane.keys("Down")
            wait_highlight(pane, 15, 28)
            return "Enter"
        pane.keys("Enter")  # Change title or data
        pane.wait_row(25, "Overwrite")
        pane.wait_row(23, "SAVE CHANGES")
        if op == "change-title":
            pane.type("q")
            pane.wait(" the typed letter", lambda r: r[10][8:9] == "Q")
            pane.keys("Up")  # to the choice line
        else:
            pane.keys("Down")
            pane.wait(" the data field", lambda r: r[12][:1] == "►")
            pane.type("NEW ")
            pane.wait(" the typed text", lambda r: r[12][8:12] == "NEW ")
            pane.keys("Down")
        pane.wait(" the choice line", lambda r: r[23][:1] == "►")
        return "Enter"
    pane.keys("Right")  # MODIFY
    wait_highlight(pane, 6, 48)
    if op == "clear":
        pane.keys("Down", "Down")
        wait_highlight(pane, 15, 28)
        pane.keys("Enter")
        pane.wait_row(10, "Do you want to continue? (Enter Y or N):")
        return "y"
    pane.keys("Down")
    wait_highlight(pane, 13, 28)
    return "Enter"


def press(pane, key):
    if key == "y":
        pane.type("y")
    else:
        pane.keys(key)


class Setup:
    def __init__(self, args):
        self.args = args
        rng = random.Random(args.seed)
        self.records = make_records(args.records, rng)
        self.old = file_bytes(self.records)
        self.base = tempfile.mkdtemp(prefix="kdl-crash.")
        self.source = os.path.join(self.base, "LIBFIL.source")
        with open(self.source, "wb") as f:
            f.write(self.old)

    def workdir(self, name):
        work = os.path.join(self.base, name)
        os.makedirs(work)
        shutil.copyfile(self.source, os.path.join(work, ACTIVE))
        return work


def measure(setup, op, k):
    """One run of the operation without a kill: its duration, the moments (seconds after the
    key) at which the new file appeared beside the old one and took its place, and whether it
    left the expected content."""
    work = setup.workdir(f"measure-{op}")
    pane = Pane(setup.args.kdl, work)
    try:
        pane.start(work)
        key = prepare(pane, op, k)
        row, text = DONE[op]
        replacement = os.path.join(work, REPLACEMENT)
        began = renamed = None
        start = time.monotonic()
        press(pane, key)
        looked = 0.0
        while renamed is None:  # mostly nothing slower than a look at the directory
            now = time.monotonic() - start
            if os.path.exists(replacement):
                if began is None:
                    began = now
            elif began is not None:
                renamed = now
            elif now - looked > 0.2:
                rows = pane.rows()
                if text in rows[row]:
                    break  # too quick to be seen
                if now > TIMEOUT * 4:
                    raise RuntimeError(f"{op} did not end:\n" + "\n".join(rows[1:26]))
                looked = time.monotonic() - start
        pane.wait(f"the end of {op}", lambda r: text in r[row])
        duration = time.monotonic() - start
        with open(os.path.join(work, ACTIVE), "rb") as f:
            got = f.read()
        ok = got == expected_after(op, setup.records, k)
        return {"duration": duration, "began": began, "renamed": renamed, "ok": ok}
    finally:
        pane.stop()
        shutil.rmtree(work, ignore_errors=True)


def one_kill(setup, n, op, k, anchored, delay):
    """Drives KDL to the rewrite, starts it and kills it: `delay` seconds after the key, or,
    when `anchored`, that long after the new file has appeared beside the old one (at once when
    it is never seen)."""
    work = setup.workdir(f"kill-{n}")
    pane = Pane(setup.args.kdl, work)
    replacement = os.path.join(work, REPLACEMENT)
    try:
        pane.start(work)
        key = prepare(pane, op, k)
        pid = pane.pid()
        active = os.path.join(work, ACTIVE)
        before = looks(active)
        start = time.monotonic()
        press(pane, key)
        if anchored:
            # Until the new file appears, or the file itself is touched or already replaced.
            limit = start + TIMEOUT
            n = 0
            while not os.path.exists(replacement) and looks(active) == before:
                n += 1
                if n % 256 == 0 and (os.path.exists(pane.status_file) or
                                     time.monotonic() > limit):
                    raise RuntimeError("the rewrite never began:\n" +
                                       "\n".join(pane.rows()[1:26]))
            origin = time.monotonic()
        else:
            origin = start
        while time.monotonic() - origin < delay:
            pass  # a sleep would wake too late for a window of a few milliseconds
        os.kill(pid, signal.SIGKILL)
        at = time.monotonic() - start
        status = pane.status()
        mid = os.path.exists(replacement)
        with open(os.path.join(work, ACTIVE), "rb") as f:
            got = f.read()
        if got == setup.old:
            outcome = "old"
        elif got == expected_after(op, setup.records, k):
            outcome = "new"
        else:
            outcome = "BROKEN"
            shutil.copytree(work, os.path.join(setup.base, f"broken-{n}-{op}"))
        return {"n": n, "op": op, "k": k, "at": at, "status": status, "mid": mid,
                "outcome": outcome}
    finally:
        pane.stop()
        shutil.rmtree(work, ignore_errors=True)


def looks(path):
    """What changes when a file is written, truncated or replaced."""
    try:
        st = os.stat(path)
        return (st.st_ino, st.st_size, st.st_mtime_ns)
    except FileNotFoundError:
        return None


def stop_on_signal(number, frame):
    raise SystemExit(128 + number)  # so that every pane is stopped on the way out


def run_kills(setup, plan, workers):
    """Runs the kills in `workers` processes of their own, each a share of the plan in turn.
    Returns the results and the errors; a worker that takes far too long is stopped."""
    children = {}
    for i in range(max(1, workers)):
        share = plan[i::max(1, workers)]
        if not share:
            continue
        r, w = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.close(r)
            code = 0
            try:
                with os.fdopen(w, "w") as out:
                    for task in share:
                        try:
                            answer = one_kill(setup, *task)
                        except Exception as e:
                            answer = {"n": task[0], "op": task[1], "error": str(e)}
                        out.write(json.dumps(answer) + "\n")
                        out.flush()
            except BaseException:
                code = 1
            finally:
                os._exit(code)
        os.close(w)
        children[r] = {"pid": pid, "buffer": b"", "count": len(share)}
    results, errors = [], []
    deadline = time.monotonic() + 60 + 60 * max(c["count"] for c in children.values())
    open_pipes = set(children)
    try:
        collect(children, open_pipes, deadline, results, errors)
    finally:
        for r in open_pipes:  # stopped from outside, or too slow: the workers stop their panes
            try:
                os.kill(children[r]["pid"], signal.SIGTERM)
            except ProcessLookupError:
                pass
        for r, c in children.items():
            os.waitpid(c["pid"], 0)
            os.close(r)
    return results, errors


def collect(children, open_pipes, deadline, results, errors):
    """Reads the workers' answers until every worker is done or the deadline has passed."""
    while open_pipes:
        left = deadline - time.monotonic()
        if left <= 0:
            errors.append("the kills did not come to an end; the workers were stopped")
            return
        ready, _, _ = select.select(list(open_pipes), [], [], min(left, 1.0))
        for r in ready:
            data = os.read(r, 65536)
            if not data:
                open_pipes.discard(r)
                continue
            c = children[r]
            c["buffer"] += data
            *lines, c["buffer"] = c["buffer"].split(b"\n")
            for line in lines:
                answer = json.loads(line)
                if "error" in answer:
                    errors.append(f"kill {answer['n']} ({answer['op']}): {answer['error']}")
                else:
                    results.append(answer)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kdl")
    parser.add_argument("--kills", type=int, default=100)
    parser.add_argument("--records", type=int, default=50000)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--ops", default=",".join(OPS))
    args = parser.parse_args()
    args.kdl = os.path.abspath(args.kdl)
    if args.seed is None:
        args.seed = random.randrange(1 << 30)
    ops = args.ops.split(",")
    for op in ops:
        if op not in OPS:
            sys.exit(f"unknown operation {op}; known: {', '.join(OPS)}")
    if shutil.which("tmux") is None:
        sys.exit("tmux is needed")
    os.environ["LC_ALL"] = "C.UTF-8"
    print(f"seed {args.seed}, {args.records} records, {args.kills} kills, "
          f"{args.workers} at a time", flush=True)

    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGHUP, stop_on_signal)
    setup = Setup(args)
    rng = random.Random(args.seed + 1)
    failures = []
    try:
        # The measuring runs, one per operation and one at a time, so that nothing else slows
        # them down.
        timing = {}
        for op in ops:
            try:
                timing[op] = measure(setup, op, len(setup.records) // 2)
            except Exception as e:
                print(f"{op}: the measuring run failed: {e}", flush=True)
                failures.append(f"{op}: the measuring run failed")
                return 1
            t = timing[op]
            if t["renamed"] is None:
                print(f"{op}: the new file came and went too quickly to be seen; the end is on "
                      f"the screen by {t['duration'] * 1000:.0f} ms", flush=True)
                t["began"] = t["renamed"] = 0.0
            else:
                print(f"{op}: the new file is written from {t['began'] * 1000:.1f} ms and takes "
                      f"the old one's place at {t['renamed'] * 1000:.1f} ms; the end is on the "
                      f"screen by {t['duration'] * 1000:.0f} ms", flush=True)
            if not t["ok"]:
                failures.append(f"{op}: a run without a kill did not leave the expected content")

        # The kills: operations in turn, each at a random record. One in three comes at a
        # random moment of the whole operation; the others at a random moment after the new
        # file has appeared, up to a little beyond the time it took to take the old one's place.
        plan = []
        for n in range(args.kills):
            op = ops[n % len(ops)]
            t = timing[op]
            k = rng.randrange(len(setup.records))
            if n % 3 == 0:
                plan.append((n, op, k, False, rng.uniform(0, t["duration"] * 1.1)))
            else:
                window = t["renamed"] - t["began"]
                plan.append((n, op, k, True, rng.uniform(0, window * 1.2 + 0.002)))

        results, errors = run_kills(setup, plan, args.workers)
        failures.extend(errors)
        for r in results:
            if r["outcome"] == "BROKEN":
                print(f"kill {r['n']}: {r}", flush=True)

        for op in ops:
            mine = [r for r in results if r["op"] == op]
            old = sum(r["outcome"] == "old" for r in mine)
            new = sum(r["outcome"] == "new" for r in mine)
            broken = sum(r["outcome"] == "BROKEN" for r in mine)
            mid = sum(r["mid"] for r in mine)
            print(f"{op}: {len(mine)} kills: {old} old, {new} new, {broken} broken; "
                  f"{mid} while the new file was being written", flush=True)
        for r in results:
            if r["outcome"] == "BROKEN":
                failures.append(f"{r['op']}: the file was neither old nor new after a kill at "
                                f"{r['at'] * 1000:.1f} ms (record {r['k']})")
            if r["status"] != 128 + signal.SIGKILL:
                failures.append(f"{r['op']}: KDL ended with status {r['status']}, not by the kill")
        whole = sum(r["outcome"] != "BROKEN" for r in results)
        print(f"{len(results)} kills, {whole} left the file whole", flush=True)
        if failures:
            for f in failures:
                print("FAIL: " + f, flush=True)
            return 1
        print("PASS: crash test")
        return 0
    finally:
        if failures:
            print(f"kept for inspection: {setup.base}")
        else:
            shutil.rmtree(setup.base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
