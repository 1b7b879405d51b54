#!/usr/bin/env python3
"""Checks the sample CURRFIL and LIBFIL that ship with KDL.

Usage: python3 scripts/check_samples.py [CURRFIL [LIBFIL]]
(default: samples/CURRFIL and samples/LIBFIL beside this script's folder)

Both files must be in the program's own format: code page 437 bytes, every line ended by
CR LF, each record a title line (at most 72 characters, upper case) and a data line (at most
254 characters). Beyond the format the samples promise a schedule that runs clean in either
time form, so this script also checks what would make the schedule stop or look wrong:

CURRFIL: 40 to 60 records; each data line a blank before every token and nothing else;
  at most 20 showtime tokens ChannelId + DDHHMM per record, every one valid; at most 10
  channels (so the channel summary lists them all), of one and of two characters, and
  some showings without one; showings on every date 01 to 31 and some on 32 to 39; at
  most 25 showings on any date; a page-break title "-" with showings after date 01, each
  at a time of its own on its date; a title entered in more than one record because it
  has more than 20 showings; two titles shown at the same date and time.
LIBFIL: 15 to 30 records; most data lines hold H.MM scene times, and each H.MM in them
  is one the schedule converts (not hidden by a full stop just before it, nor the tail of
  a longer number); the text under a showing takes at most three lines in either time
  form; most titles match a CURRFIL title exactly.

Prints a summary (channels, dates, counts) and exits with status 1 when any rule fails.
Uses the Python 3 standard library only.
"""

import collections
import os
import sys

MAX_TITLE = 72
MAX_DATA = 254
MAX_TOKENS = 20
MAX_PER_DATE = 25
MAX_CHANNELS = 10
PAGE_BREAK = "-"

errors = []


def fail(where, message):
    errors.append(f"{where}: {message}")


def read_records(path):
    """Returns the records of a title file as (title, data) text pairs, checking the bytes."""
    name = os.path.basename(path)
    with open(path, "rb") as f:
        raw = f.read()
    if not raw:
        fail(name, "file is empty")
        return []
    lines = raw.split(b"\n")
    unended = lines.pop()  # empty when the last line has its line end
    for number, line in enumerate(lines, 1):
        if line.endswith(b"\r"):
            lines[number - 1] = line[:-1]
        else:
            fail(f"{name} line {number}", "ended by LF alone, not CR LF")
    if unended:
        fail(f"{name} line {len(lines) + 1}", "last line has no CR LF")
        lines.append(unended)
    for number, line in enumerate(lines, 1):
        if b"\r" in line:
            fail(f"{name} line {number}", "CR that is not part of a CR LF line end")
        bad = sorted({b for b in line if b < 32 or b == 127})
        if bad:
            fail(f"{name} line {number}", f"control bytes {bad}")
    if len(lines) % 2:
        fail(name, f"{len(lines)} lines: the last title has no data line")
    text = [line.decode("cp437") for line in lines]
    return [(text[i], text[i + 1]) for i in range(0, len(text) - 1, 2)]


def check_title(where, title):
    if not title:
        fail(where, "empty title")
    if len(title) > MAX_TITLE:
        fail(where, f"title of {len(title)} characters (at most {MAX_TITLE})")
    if title != title.strip(" "):
        fail(where, "title has blanks around it")
    if any("a" <= c <= "z" for c in title):
        fail(where, f"title not in upper case: {title!r}")


def token_is_valid(token):
    """The showtime rules: 6 to 8 characters, ChannelId then DDHHMM, checked on the codes."""
    if not 6 <= len(token) <= 8 or " " in token:
        return False
    d1, d2, h1, h2, m1, m2 = token[-6:]

    def digit(c, high="9"):
        return "0" <= c <= high

    if not (digit(d1, "3") and digit(d2) and d1 + d2 != "00"):
        return False
    if not (digit(h1, "2") and digit(h2) and not (h1 == "2" and h2 > "3")):
        return False
    return digit(m1, "5") and digit(m2)


def check_currfil(path):
    name = os.path.basename(path)
    records = read_records(path)
    if not 40 <= len(records) <= 60:
        fail(name, f"{len(records)} records (40 to 60 wanted)")
    showings = []  # (record number, title, channel, date, hhmm)
    per_title = collections.defaultdict(lambda: [0, 0])  # title -> [records, tokens]
    for number, (title, data) in enumerate(records, 1):
        where = f"{name} record {number} ({title})"
        check_title(where, title)
        if len(data) > MAX_DATA:
            fail(where, f"data line of {len(data)} characters (at most {MAX_DATA})")
        tokens = data.split(" ")[1:]
        if not data.startswith(" ") or any(t == "" for t in tokens):
            fail(where, "data line must be a blank before each token and nothing else")
        tokens = [t for t in tokens if t]
        if not tokens:
            fail(where, "no showtimes")
        if len(tokens) > MAX_TOKENS:
            fail(where, f"{len(tokens)} showtimes (at most {MAX_TOKENS} per record)")
        per_title[title][0] += 1
        per_title[title][1] += len(tokens)
        for token in tokens:
            if not token_is_valid(token):
                fail(where, f"bad showtime {token!r}")
                continue
            showings.append((number, title, token[:-6], int(token[-6:-4]), token[-4:]))

    channels = []  # in the order of first appearance, as the channel table fills
    for _, _, channel, _, _ in showings:
        if channel and channel not in channels:
            channels.append(channel)
    if len(channels) > MAX_CHANNELS:
        fail(name, f"{len(channels)} channels (at most {MAX_CHANNELS})")
    if not any(len(c) == 1 for c in channels) or not any(len(c) == 2 for c in channels):
        fail(name, "channel ids of both one and two characters wanted")
    folded = collections.Counter(c.upper() for c in channels)
    for c in channels:
        if folded[c.upper()] > 1:
            fail(name, f"channel ids that differ only in case: {c!r} (a typing slip?)")
    no_channel = [s for s in showings if not s[2]]
    if not any(s[1] != PAGE_BREAK for s in no_channel):
        fail(name, "no showing without a channel (other than the page break)")

    by_date = collections.Counter(s[3] for s in showings)
    missing = [d for d in range(1, 32) if d not in by_date]
    if missing:
        fail(name, f"no showings on dates {missing}")
    late = sorted(d for d in by_date if d > 31)
    if not late:
        fail(name, "no showings on dates 32 to 39")
    for date, count in sorted(by_date.items()):
        if count > MAX_PER_DATE:
            fail(name, f"date {date:02d} has {count} showings (at most {MAX_PER_DATE})")

    breaks = [s for s in showings if s[1] == PAGE_BREAK]
    if not breaks:
        fail(name, 'no page-break title "-" with a showtime')
    for _, _, _, date, hhmm in breaks:
        if date == 1:
            fail(name, "a page break on date 01 prints nothing")
        if sum(1 for s in showings if s[3] == date and s[4] == hhmm) > 1:
            fail(name, f"page break on date {date:02d} at {hhmm} shares its time")

    split = [t for t, (recs, toks) in per_title.items() if recs > 1 and toks > MAX_TOKENS]
    if not split:
        fail(name, "no title with more than 20 showings entered in two records")
    slots = collections.defaultdict(set)
    for _, title, _, date, hhmm in showings:
        if title != PAGE_BREAK:
            slots[(date, hhmm)].add(title)
    same_time = {k: v for k, v in slots.items() if len(v) > 1}
    if not same_time:
        fail(name, "no two titles at the same date and time")

    print(f"{name}: {len(records)} records, {len(per_title)} distinct titles, "
          f"{len(showings)} showings")
    if not showings:
        return records, showings
    print(f"  dates {min(by_date):02d} to {max(by_date):02d}; after 31: "
          + " ".join(f"{d:02d}" for d in late))
    busiest = max(by_date.values())
    print(f"  busiest dates ({busiest} showings): "
          + " ".join(f"{d:02d}" for d, c in sorted(by_date.items()) if c == busiest))
    print(f"  showings without a channel: {len(no_channel)} "
          f"({len(breaks)} of them page breaks)")
    print("  titles in two or more records: " + "; ".join(
        f"{t} ({per_title[t][1]} showings)" for t in split))
    print("  same date and time: " + "; ".join(
        f"{d:02d} {h}: {' / '.join(sorted(v))}" for (d, h), v in sorted(same_time.items())))
    print("  channels (first met order): " + " ".join(channels))
    for channel in sorted(channels, key=lambda c: c.rjust(2)):
        titles = {s[1] for s in showings if s[2] == channel}
        count = sum(1 for s in showings if s[2] == channel)
        print(f"    {channel:>2}: {len(titles):3d} titles {count:4d} showings")
    return records, showings


def is_hmm(s):
    return (len(s) == 4 and "0" <= s[0] <= "9" and s[1] == "." and "0" <= s[2] <= "5"
            and "0" <= s[3] <= "9")


def convert(data, hhmm, civilian):
    """Converts the H.MM strings of library data for a showing at hhmm, as the schedule does.

    Returns the result text, the periods (positions in data) taken as H.MM strings, and
    whether text ran past the civilian buffer."""
    text = data + " " * 6
    limit = len(text) + 10
    start = int(hhmm[:2]) * 60 + int(hhmm[2:])
    scan, shift, converted, cut = 0, 0, [], False
    while True:
        p = text.find(".", scan)
        if p < 0:
            return text, converted, cut
        candidate = text[p - 1:p + 3] if p > 0 else ""
        if is_hmm(candidate):
            converted.append(p - shift)
            total = start + int(candidate[0]) * 60 + int(candidate[2:])
            hour, minute = total // 60, total % 60
            if hour > 23:
                hour -= 24
            if civilian:
                twelve = hour - 12 if hour > 12 else (12 if hour == 0 else hour)
                new = f"{twelve}:{minute:02d}"
            else:
                new = f"{hour:02d}{minute:02d}"
            text = text[:p - 1] + new + text[p + 3:]
            if len(text) > limit:
                text, cut = text[:limit], True
            shift += len(new) - 4
        scan = p + 5


def break_lines(text, civilian):
    """The lines of library text under a showing, broken as the schedule breaks them."""
    r = text.rstrip(" ") + " "
    if len(r) < (63 if civilian else 65):
        return [r]
    lines = []
    while True:
        b = 50
        blanks = [i + 1 for i, c in enumerate(r) if c == " " and i + 1 > 50]
        if not blanks:
            b = 65
        else:
            for pos in blanks:
                if 51 <= pos <= 64:
                    b = pos
                else:
                    break
        lines.append(r[:b])
        r = r[b:]
        if len(r) <= 65:
            if len(r) > 1:
                lines.append(r)
            return lines


def check_libfil(path, showings):
    name = os.path.basename(path)
    records = read_records(path)
    if not 15 <= len(records) <= 30:
        fail(name, f"{len(records)} records (15 to 30 wanted)")
    current = {s[1] for s in showings}
    times = collections.defaultdict(set)
    for _, title, _, _, hhmm in showings:
        times[title].add(hhmm)
    with_times, matched, widths = 0, 0, collections.Counter()
    seen = set()
    for number, (title, data) in enumerate(records, 1):
        where = f"{name} record {number} ({title})"
        check_title(where, title)
        if title == PAGE_BREAK:
            fail(where, 'the page-break title "-" has no library data')
        if title in seen:
            fail(where, "title repeated: the schedule uses only the first entry")
        seen.add(title)
        if len(data) > MAX_DATA:
            fail(where, f"data line of {len(data)} characters (at most {MAX_DATA})")
        if title in current:
            matched += 1
        patterns = [i + 1 for i in range(len(data) - 3) if is_hmm(data[i:i + 4])]
        if patterns:
            with_times += 1
        lines_needed = 0
        for civilian in (False, True):
            for hhmm in sorted(times.get(title, {"0000", "2359"})):
                text, converted, cut = convert(data, hhmm, civilian)
                if cut:
                    fail(where, "text runs past the civilian buffer")
                for p in patterns:
                    if p not in converted:
                        fail(where, f"H.MM at {data[p - 1:p + 3]!r} is not converted "
                                    "(hidden by a period in the three characters before it)")
                for p in converted:
                    if p >= 2 and "0" <= data[p - 2] <= "9":
                        fail(where, f"{data[p - 2:p + 3]!r}: only its last four "
                                    "characters are converted")
                lines_needed = max(lines_needed, len(break_lines(text, civilian)))
        widths[lines_needed] += 1
        if lines_needed > 3:
            fail(where, f"library text takes {lines_needed} lines under a showing")
    if with_times * 2 <= len(records):
        fail(name, f"only {with_times} of {len(records)} entries hold H.MM times")
    if matched * 2 <= len(records):
        fail(name, f"only {matched} of {len(records)} titles match a CURRFIL title")
    if not widths[2] or not widths[3]:
        fail(name, "entries that break over two and over three lines wanted")
    print(f"{name}: {len(records)} records, {matched} matching CURRFIL titles, "
          f"{with_times} with H.MM times")
    print("  lines under a showing: " + ", ".join(
        f"{n} line{'s' if n > 1 else ''}: {widths[n]}" for n in sorted(widths)))
    unmatched = [t for t, _ in records if t not in current]
    print("  library titles not in CURRFIL: " + ("; ".join(unmatched) or "none"))


def main(argv):
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    currfil = argv[1] if len(argv) > 1 else os.path.join(here, "samples", "CURRFIL")
    libfil = argv[2] if len(argv) > 2 else os.path.join(here, "samples", "LIBFIL")
    _, showings = check_currfil(currfil)
    check_libfil(libfil, showings)
    for e in dict.fromkeys(errors):  # each problem once, in the order found
        print("ERROR", e)
    print("OK" if not errors else f"{len(dict.fromkeys(errors))} problem(s)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
