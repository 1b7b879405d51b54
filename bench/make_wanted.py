#!/usr/bin/env python3
"""Writes a WANTED file of rules for the import benchmark's listing (bench/make_xmltv.py).

Usage: python3 bench/make_wanted.py OUT [--rules N] [--seed S] [--listing-seed S]

N rules (200 by default) as a user with a large wish list would write them: rules for the
films of the library that the listing shows (several a film: channels, weekend nights over
midnight, first=, new), rules for series that the library lacks (days, evening windows, first=
to keep reruns in bounds), prefix rules for families of titles, and titles that are not on this
fortnight. The series are drawn from the listing's own pool of titles (the same seed as
make_xmltv.py), so the rules take programmes; first= keeps CURRFIL within its 200 records.
"""

import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_xmltv  # noqa: E402  (the listing's title pool and library films)

DAYS = ["MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"]


def quoted(title):
    return '"' + title.replace("\\", "\\\\").replace('"', '\\"') + '"'


def channels(rng):
    # Channels 0 to 99 are the ones the listing maps (their display names are 1 or 2 digits).
    return "channel=" + ",".join(str(c) for c in rng.sample(range(100), rng.randint(1, 6)))


def window(rng):
    start = rng.choice([6, 12, 17, 18, 19, 20, 21, 22, 23])
    end = (start + rng.choice([2, 3, 4, 5])) % 24
    return f"from={start:02d}:00 to={end:02d}:00"


def days(rng):
    first = rng.randrange(7)
    if rng.random() < 0.5:
        return f"days={DAYS[first]}-{DAYS[(first + rng.randint(1, 4)) % 7]}"
    return "days=" + ",".join(sorted(rng.sample(DAYS, rng.randint(1, 3)), key=DAYS.index))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--rules", type=int, default=200)
    ap.add_argument("--seed", type=int, default=28)
    ap.add_argument("--listing-seed", type=int, default=15)
    args = ap.parse_args()
    pool = make_xmltv.title_pool(random.Random(args.listing_seed), 4000)
    rng = random.Random(args.seed)
    series = rng.sample(sorted(set(pool)), 160)
    rules = []
    for film in make_xmltv.LIBRARY:
        rules.append(f"{quoted(film)} {channels(rng)} first={rng.randint(2, 8)}")
        rules.append(f"{quoted(film)} days=FRI,SAT from=21:00 to=02:00 first=4")
        rules.append(f"{quoted(film)} new first=3")
    for title in series[:90]:
        options = [o for o in (days(rng), window(rng), channels(rng)) if rng.random() < 0.5]
        if rng.random() < 0.3:
            options.append("new")
        options.append(f"first={rng.randint(1, 12)}")
        rules.append(f"{quoted(title)} {' '.join(options)}")
    # Families of titles: the first two words and a *. Not after a leading article, which the
    # loose key drops: "The Night*" would take every title that starts with "Night".
    stems = [t.split() for t in series[90:] if len(t.split()) > 1]
    stems = [w[:2] for w in stems if w[0] not in ("The", "A", "An")][:20]
    for stem in stems:
        rules.append(f"{quoted(' '.join(stem) + '*')} {window(rng)} first=2")
    n = 0
    while len(rules) < args.rules:  # wishes that are not on this fortnight
        n += 1
        rules.append(f"{quoted('Not On This Fortnight ' + str(n))} {days(rng)} first=5")
    rng.shuffle(rules)
    with open(args.out, "w", encoding="utf-8") as out:
        out.write("# A wish list of the import benchmark (bench/make_wanted.py)\n")
        for rule in rules[: args.rules]:
            out.write(rule + "\n")


if __name__ == "__main__":
    sys.exit(main())
