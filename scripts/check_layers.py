#!/usr/bin/env python3
"""Checks the includes of src/ against the layers the folders stand for.

Each folder of src/ may include its own files and those of the folders it may use (the table
below, a graph: the three operation folders stand side by side and may not include each
other). src/platform is checked by its sub-folders too: each of them may use only the
sub-folders beside it in PLATFORM_MAY_USE, and the files at its top (the Platform record) may
use them all; a folder above that may use the platform may use every sub-folder of it. Only
src/platform may include the headers that reach the terminal, the disk or the process: curses,
<fcntl.h>, <unistd.h>, <termios.h>, <poll.h>, <fstream>, <sys/...>; of its sub-folders,
src/platform/pure (the parts that do no I/O) may not. Only src/platform reads the clock and the
environment (and not src/platform/pure): elsewhere, <ctime> (and <time.h>) may not be included and getenv, time,
localtime_r (and localtime) and std::chrono::system_clock::now may not be called (comments and
strings aside). The tests, benchmarks, tools and fuzz targets may include anything.

Usage: check_layers.py SOURCE_DIR. Prints one line per broken rule and exits 1 if there is
any, 0 otherwise.
"""
import os
import re
import sys

BELOW_OPERATIONS = {"base", "records", "platform", "ui", "recovery"}
OPERATIONS = {"maintenance", "listing", "schedule"}

MAY_USE = {
    "base": set(),
    "records": {"base"},
    "platform": {"base", "records"},
    "ui": {"base", "platform"},
    "recovery": {"base", "platform", "ui"},
    "maintenance": BELOW_OPERATIONS,
    "listing": BELOW_OPERATIONS,
    "schedule": BELOW_OPERATIONS,
    "cli": BELOW_OPERATIONS | OPERATIONS,
    "app": BELOW_OPERATIONS | OPERATIONS | {"cli"},
}

# The sub-folders of src/platform and the sub-folders each may use (besides src/base and
# src/records, which every one of them may use).
PLATFORM_MAY_USE = {
    "platform/pure": set(),
    "platform/files": set(),
    "platform/time": {"platform/files"},
    "platform/terminal": {"platform/pure", "platform/time"},
    "platform/printer": {"platform/pure", "platform/terminal"},
}
PLATFORM_MAY_USE["platform"] = set(PLATFORM_MAY_USE)

SYSTEM_ONLY_IN = "platform"
NO_SYSTEM_IN = {"platform/pure"}
SYSTEM_HEADER = re.compile(
    r"^(curses\.h|ncurses\.h|ncursesw?/.*|term\.h|termcap\.h|fcntl\.h|unistd\.h|termios\.h"
    r"|poll\.h|fstream|sys/.*)$")
# The clock and the environment: the one clock and its environment are in src/platform/time.
CLOCK_HEADER = re.compile(r"^(ctime|time\.h)$")
CLOCK_CALLS = [
    re.compile(r"(?<![\w.>])(?:std::|::)?(?:secure_)?getenv\s*\("),
    re.compile(r"(?<![\w.>])(?:std::|::)?time\s*\("),
    re.compile(r"(?<![\w.>])(?:std::|::)?localtime(?:_r)?\s*\("),
    re.compile(r"\bsystem_clock\s*::\s*now\b"),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")


def code_lines(lines):
    """The lines of a C++ file with its comments and its string and character literals blanked
    out (a raw string included), so that only code is searched for calls."""
    out, in_block, raw_end = [], False, None
    for line in lines:
        code, i = [], 0
        while i < len(line):
            if raw_end is not None:
                end = line.find(raw_end, i)
                if end < 0:
                    i = len(line)
                    continue
                i, raw_end = end + len(raw_end), None
                code.append('""')
                continue
            if in_block:
                end = line.find("*/", i)
                if end < 0:
                    i = len(line)
                    continue
                i, in_block = end + 2, False
                code.append(" ")
                continue
            c = line[i]
            if line.startswith("//", i):
                break
            if line.startswith("/*", i):
                in_block, i = True, i + 2
                continue
            raw = re.match(r'R"([^()\\ ]{0,16})\(', line[i:])
            if raw and (i == 0 or not (line[i - 1].isalnum() or line[i - 1] == "_")):
                raw_end, i = ")" + raw.group(1) + '"', i + raw.end()
                continue
            if c in "\"'":
                j = i + 1
                while j < len(line) and line[j] != c:
                    j += 2 if line[j] == "\\" else 1
                code.append(c + c)
                i = j + 1
                continue
            code.append(c)
            i += 1
        out.append("".join(code))
    return out


def node_of(parts):
    """The layer a file of src/ (given as its path's parts) belongs to: its top folder, or
    platform/SUB for a file in a sub-folder of src/platform."""
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def may_use(node, used):
    """Whether a file of layer `node` may include one of layer `used`."""
    if used == node:
        return True
    top, used_top = node.split("/")[0], used.split("/")[0]
    if top == "platform" and used_top == "platform":
        return used in PLATFORM_MAY_USE[node]
    return used_top in MAY_USE[top]


def folder_cycles(edges):
    """The cycles of the folder graph, each as a list of folders (found by depth-first search)."""
    cycles, state, path = [], {}, []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                cycles.append(path[path.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt)
        path.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node)
    return cycles


def main(argv):
    if len(argv) != 2:
        print("usage: check_layers.py SOURCE_DIR", file=sys.stderr)
        return 2
    src = os.path.join(argv[1], "src")
    faults = []
    edges = {}
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not SOURCE.search(name):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            parts = rel.split(os.sep)
            if len(parts) < 2:
                faults.append(f"src/{rel}: a source file outside the layer folders")
                continue
            folder = node_of(parts)
            if parts[0] not in MAY_USE or (parts[0] == "platform"
                                           and folder not in PLATFORM_MAY_USE):
                faults.append(f"src/{rel}: folder src/{folder} is not in the layer table")
                continue
            system_allowed = parts[0] == SYSTEM_ONLY_IN and folder not in NO_SYSTEM_IN
            clock_allowed = system_allowed  # and not in the parts that do no I/O
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
            if not clock_allowed:
                for number, code in enumerate(code_lines(lines), 1):
                    for call in CLOCK_CALLS:
                        found = call.search(code)
                        if found:
                            name = re.sub(r"\s|\($|^::", "", found.group(0))
                            faults.append(f"src/{rel}:{number}: {name} may be called only in "
                                          f"src/{SYSTEM_ONLY_IN} (the clock and the environment "
                                          "are read in src/platform/time)")
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, target = m.groups()
                where = f"src/{rel}:{number}"
                if kind == "<" and not clock_allowed and CLOCK_HEADER.match(target):
                    faults.append(f"{where}: <{target}> may be included only in "
                                  f"src/{SYSTEM_ONLY_IN} (the clock is read in "
                                  "src/platform/time)")
                    continue
                if kind == "<":
                    if not system_allowed and SYSTEM_HEADER.match(target):
                        faults.append(f"{where}: <{target}> may be included only in "
                                      f"src/{SYSTEM_ONLY_IN}, outside "
                                      + ", ".join(f"src/{n}" for n in sorted(NO_SYSTEM_IN)))
                    continue
                if SYSTEM_HEADER.match(target) and not system_allowed:
                    faults.append(f'{where}: "{target}" may be included only in '
                                  f"src/{SYSTEM_ONLY_IN}")
                    continue
                tparts = target.split("/")
                if len(tparts) < 2 or ".." in tparts:
                    faults.append(f'{where}: "{target}" is not named from src/ '
                                  '(folder/File.h)')
                    continue
                used = node_of(tparts)
                if not os.path.isfile(os.path.join(src, target)):
                    faults.append(f'{where}: "{target}" is not a file of src/')
                    continue
                if used == folder:
                    continue
                edges.setdefault(folder, set()).add(used)
                if not may_use(folder, used):
                    faults.append(f'{where}: src/{folder} may not use src/{used} '
                                  f'("{target}")')
    for cycle in folder_cycles(edges):
        faults.append("folders include each other: " + " -> ".join(cycle))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) or call(s) break the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
