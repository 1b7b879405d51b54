#!/usr/bin/env python3
"""KDL.DOC, the user's guide as a plain text file (ASCII, lines of at most 80 columns ended by
CR LF), and the check that the README, the manual page and the program agree.

KDL.DOC has no text of its own: it is the user's guide of README.md (its sections but the ones
about the source tree), set as plain text, followed by the manual page kdl.1 as groff sets it.
So the three cannot disagree; what README.md and kdl.1 both state is compared by --check.

    make_kdl_doc.py README.md kdl.1 OUTPUT         writes KDL.DOC
    make_kdl_doc.py --check README.md kdl.1 KDL    compares README.md, kdl.1 and KDL --help
"""
import re
import shutil
import subprocess
import sys
import textwrap

WIDTH = 78
# Sections of README.md about the source tree rather than the program.
LEFT_OUT = {"What it looks like", "The two commands", "How the code is laid out"}
# Characters of README.md beyond ASCII, as KDL.DOC writes them.
ASCII_FORMS = {"←": "Left", "→": "Right", "↑": "Up", "↓": "Down", "×": "x", "—": "--",
               "’": "'", "‘": "'", "“": '"', "”": '"', "…": "...", "é": "e", "É": "E"}


def fail(message):
    print(f"make_kdl_doc: {message}", file=sys.stderr)
    sys.exit(1)


def ascii_text(text, where):
    out = []
    for ch in text:
        if ord(ch) < 128:
            out.append(ch)
        elif ch in ASCII_FORMS:
            out.append(ASCII_FORMS[ch])
        else:
            fail(f"{where}: no ASCII form for {ch!r} (U+{ord(ch):04X}): add one to ASCII_FORMS")
    return "".join(out)


def inline(text):
    """Markdown inline marks to plain text."""
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)       # images
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)   # links
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)         # bold
    text = re.sub(r"`([^`]*)`", r"\1", text)               # code
    return text


def sections(markdown):
    """(title, lines) of every '## ' section, and the lines before the first."""
    title, lines, out = None, [], []
    for line in markdown.splitlines():
        if line.startswith("## "):
            out.append((title, lines))
            title, lines = line[3:].strip(), []
        elif not line.startswith("# "):
            lines.append(line)
    out.append((title, lines))
    return out


def wrap(text, indent="", hanging=None):
    return textwrap.fill(text, WIDTH, initial_indent=indent,
                         subsequent_indent=indent if hanging is None else hanging,
                         break_long_words=False, break_on_hyphens=False)


def long_code(line):
    """A code line too long for the page, broken at blanks with a shell's backslash."""
    pieces, indent = [], line[: len(line) - len(line.lstrip())]
    while len(line) > WIDTH:
        cut = line.rfind(" ", len(indent) + 1, WIDTH - 1)
        if cut < 0:
            break
        pieces.append(line[:cut] + " \\")
        line = indent + "      " + line[cut + 1:]
    return pieces + [line]


def table(rows):
    """A Markdown table as text: each row its first cells, then its last cell indented."""
    cells = [[inline(c.strip()) for c in r.strip().strip("|").split("|")] for r in rows]
    header, body = cells[0], [c for c in cells[2:]]
    out = []
    if len(header) == 2:
        width = min(max(len(c[0]) for c in body + [header]), 16)
        for c in [header] + body:
            first = c[0].ljust(width)
            out.append(wrap(c[1], "  " + first + "  ", " " * (width + 4)))
        out.insert(1, "  " + "-" * (width + 2 + max(len(header[1]), 10)))
        return out
    for c in body:
        out.append(wrap(" -- ".join(x for x in c[:-1] if x), "  "))
        out.append(wrap(c[-1], "      "))
    return out


def markdown_to_text(lines):
    out, para, i = [], [], 0

    def flush():
        if para:
            joined = inline(" ".join(para))
            if joined.startswith("- "):
                out.append(wrap(joined[2:], "  - ", "    "))
            else:
                out.append(wrap(joined))
            out.append("")
            para.clear()

    while i < len(lines):
        line = lines[i]
        if line.startswith("    ") and not para:
            block = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                block.append(lines[i].rstrip())
                i += 1
            while block and not block[-1]:
                block.pop()
            out.extend(code_line for line in block for code_line in long_code(line))
            out.append("")
            continue
        if line.startswith("|"):
            flush()
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(lines[i])
                i += 1
            out.extend(table(rows))
            out.append("")
            continue
        if not line.strip():
            flush()
        elif line.startswith("- ") and para:
            flush()
            para.append(line.strip())
        elif not line.lstrip().startswith("!["):  # pictures have no text form
            para.append(line.strip())
        i += 1
    flush()
    return out


def manual_page(path):
    if shutil.which("groff") is None:
        fail("groff is needed to set the manual page: install the Debian package groff-base")
    setting = subprocess.run(
        ["groff", "-man", "-Tascii", "-rLL=%dn" % WIDTH, "-P-cbou", path],
        check=True, capture_output=True, text=True, env={"LC_ALL": "C", "PATH": "/usr/bin:/bin"})
    return setting.stdout.splitlines()


def make(readme, manual, output):
    markdown = ascii_text(open(readme, encoding="utf-8").read(), readme)
    parts = sections(markdown)
    text = ["KDL.DOC".center(WIDTH).rstrip(),
            "Teleminder: a month of TV showtimes, a library of notes, and a viewing schedule"
            .center(WIDTH).rstrip(),
            "",
            wrap("This is the user's guide of KDL, followed by its manual page. Run the "
                 "program in the directory of its files CURRFIL and LIBFIL with the command "
                 "KDL; 'KDL --help' lists the subcommands that work without the screen."),
            ""]
    intro = markdown_to_text(parts[0][1])
    text += intro
    for title, lines in parts[1:]:
        if title in LEFT_OUT:
            continue
        heading = inline(title).upper()
        text += [heading, "=" * len(heading), ""] + markdown_to_text(lines)
    text += ["", "THE MANUAL PAGE", "===============", ""] + manual_page(manual)
    text = [ascii_text(line.rstrip(), manual) for line in "\n".join(text).split("\n")]
    while text and not text[-1]:
        text.pop()
    for n, line in enumerate(text, 1):
        if len(line) > 80:
            fail(f"line {n} of KDL.DOC has {len(line)} columns: {line!r}")
    with open(output, "w", encoding="ascii", newline="") as out:
        out.write("".join(line + "\r\n" for line in text))


def check(readme, manual, kdl):
    problems = []
    markdown = open(readme, encoding="utf-8").read()
    page = open(manual, encoding="utf-8").read()

    # The exit statuses of the program: the README's table and the manual's list.
    readme_statuses = set()
    for title, lines in sections(markdown):
        if title == "Exit statuses":
            for line in lines:
                m = re.match(r"\|\s*([0-9][0-9 +N]*?)\s*\|", line)
                if m:
                    readme_statuses.add(m.group(1).replace(" ", ""))
    m = re.search(r"^\.SH EXIT STATUS\n(.*?)^\.SH ", page, re.S | re.M)
    manual_statuses = set(re.findall(r"^\.TP\n\.B ([0-9][0-9+N]*)$", m.group(1) if m else "",
                                     re.M))
    if not readme_statuses or readme_statuses != manual_statuses:
        problems.append(f"exit statuses: README.md {sorted(readme_statuses)}, "
                        f"kdl.1 {sorted(manual_statuses)}")

    # Every subcommand: its options in --help and in its section of the manual.
    front = subprocess.run([kdl, "--help"], capture_output=True, text=True).stdout
    names = re.findall(r"^  ([a-z][a-z0-9-]+)   ", front, re.M)
    if not names:
        problems.append("KDL --help lists no subcommands")
    for name in names:
        help_text = subprocess.run([kdl, name, "--help"], capture_output=True, text=True).stdout
        # --help and --version belong to every subcommand; the manual gives them once.
        in_help = set(re.findall(r"(?<![\w-])(--[a-z0-9][a-z0-9-]*)", help_text))
        in_help -= {"--help", "--version"}
        m = re.search(r"^\.SS KDL " + re.escape(name) + r"\b(.*?)(?=^\.SS |^\.SH )", page,
                      re.S | re.M)
        if not m:
            problems.append(f"kdl.1 has no section .SS KDL {name}")
            continue
        section = m.group(1).replace("\\-", "-")
        in_manual = set(re.findall(r"^\.B[IR]? \"?(?:-[a-z], )?(--[a-z0-9][a-z0-9-]*)", section,
                                   re.M))
        if in_help != in_manual:
            problems.append(f"KDL {name}: options only in --help {sorted(in_help - in_manual)}, "
                            f"only in kdl.1 {sorted(in_manual - in_help)}")
        if name not in markdown:
            problems.append(f"README.md never names the subcommand {name}")
    for p in problems:
        print(f"make_kdl_doc --check: {p}", file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--check":
        check(*sys.argv[2:])
    elif len(sys.argv) == 4:
        make(*sys.argv[1:])
    else:
        fail("usage: make_kdl_doc.py README.md kdl.1 OUTPUT | --check README.md kdl.1 KDL")
