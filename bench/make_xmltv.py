#!/usr/bin/env python3
"""Writes a synthetic XMLTV listing for the import benchmark.

Usage: python3 bench/make_xmltv.py OUT.xml [--channels N] [--days D] [--seed S]

A few hundred channels over two weeks (the defaults: 440 channels, 14 days) make about 100 MB:
each channel has programmes back to back from 06:00 to 02:00, of 25 to 120 minutes, with
titles drawn from a pool of series and films (some of them titles of the sample LIBFIL, in
other spellings), sub-titles, descriptions, credits, categories, ratings and previously-shown
marks, as real grabbers write them. Times are in the channel's own offset (+0000, +0100 or
-0500). The same seed gives the same file. The elements of a programme stand in the order of the
XMLTV DTD (title, sub-title, desc, credits, date, category, ..., previously-shown, ..., rating),
so that the XMLTV tools and a validating parser take the file without a warning.
"""

import argparse
import random
import sys
from datetime import datetime, timedelta, timezone
from xml.sax.saxutils import escape

WORDS = ("the night of a man and woman in city river house garden last first secret return "
         "story world love war dark light summer winter road home blood gold star time life "
         "death king queen island ship train detective doctor family murder mystery").split()
LIBRARY = ["Casablanca (1942)", "The Third Man", "Psycho", "Rear Window", "King Kong",
           "Singin\u2019 in the Rain", "Citizen Kane", "The Maltese Falcon", "Dracula",
           "Frankenstein", "North by Northwest", "Some Like It Hot", "The Big Sleep"]
CATEGORIES = ["Film", "Drama", "News", "Documentary", "Comedy", "Sport", "Children", "Music"]
OFFSETS = ["+0000", "+0100", "-0500"]


def title_pool(rng, size):
    pool = []
    for _ in range(size):
        n = rng.randint(1, 4)
        pool.append(" ".join(rng.choice(WORDS) for _ in range(n)).title())
    return pool


def sentence(rng, low, high):
    words = [rng.choice(WORDS) for _ in range(rng.randint(low, high))]
    return " ".join(words).capitalize() + "."


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--channels", type=int, default=440)
    ap.add_argument("--days", type=int, default=14)
    ap.add_argument("--seed", type=int, default=15)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    titles = title_pool(rng, 4000)
    start_day = datetime(2026, 12, 1, 6, 0)
    with open(args.out, "w", encoding="utf-8", newline="\n") as out:
        w = out.write
        w('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n')
        w('<tv source-info-name="synthetic" generator-info-name="KDL bench">\n')
        for c in range(args.channels):
            w(f'  <channel id="ch{c}.bench.example">\n')
            w(f'    <display-name lang="en">Channel {c}</display-name>\n')
            w(f'    <display-name lang="en">{c}</display-name>\n')
            w(f'    <icon src="http://bench.example/logos/{c}.png" />\n  </channel>\n')
        for c in range(args.channels):
            offset = OFFSETS[c % len(OFFSETS)]
            sign = -1 if offset[0] == "-" else 1
            tz = timezone(sign * timedelta(hours=int(offset[1:3]), minutes=int(offset[3:])))
            for d in range(args.days):
                t = (start_day + timedelta(days=d)).replace(tzinfo=tz)
                end = t + timedelta(hours=20)
                while t < end:
                    length = timedelta(minutes=rng.choice([25, 30, 45, 60, 90, 120]))
                    film = rng.random() < 0.03
                    title = rng.choice(LIBRARY) if film else rng.choice(titles)
                    fmt = "%Y%m%d%H%M%S " + offset
                    w(f'  <programme start="{t.strftime(fmt)}" stop="{(t + length).strftime(fmt)}" '
                      f'channel="ch{c}.bench.example">\n')
                    w(f'    <title lang="en">{escape(title)}</title>\n')
                    if not film:
                        w(f'    <sub-title lang="en">{escape(sentence(rng, 2, 5))}</sub-title>\n')
                    w(f'    <desc lang="en">{escape(sentence(rng, 25, 60))} '
                      f'{escape(sentence(rng, 10, 30))}</desc>\n')
                    w('    <credits>\n')
                    for _ in range(rng.randint(1, 4)):
                        w(f'      <actor>{rng.choice(WORDS).title()} {rng.choice(WORDS).title()}</actor>\n')
                    w('    </credits>\n')
                    # The DTD's order: date before category (drawn in the order of old files).
                    category = rng.choice(CATEGORIES)
                    if film:
                        w(f'    <date>{rng.randint(1930, 1970)}</date>\n')
                    w(f'    <category lang="en">{category}</category>\n')
                    if rng.random() < 0.4:
                        w('    <previously-shown />\n')
                    w('    <rating system="UK"><value>PG</value></rating>\n  </programme>\n')
                    t += length
        w('</tv>\n')


if __name__ == "__main__":
    sys.exit(main())
