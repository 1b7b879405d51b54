#!/usr/bin/env python3
"""Writes the XMLTV listings on which the import's memory is measured (bench/import_memory_bench.sh).

Usage: python3 bench/make_hostile_xmltv.py KIND OUT.xml

KIND is one of
  long-titles    4,000 programmes, each with its own title of 51 KB (about 204 MB in all)
  many-titles    one programme with 2,000,000 <title> elements
  many-names     one channel with 2,000,000 <display-name> elements, and one programme on it
Each is written a piece at a time, so that the generator itself stays small.
"""

import sys


def long_titles(w):
    for i in range(4000):
        # Distinct titles: a number at the front, then 51,000 letters that run through the
        # alphabet from a place of their own.
        body = "".join(chr(ord("a") + (i + k) % 26) for k in range(26)) * 1962
        w(f'<programme start="20261201{i % 24:02d}0000 +0000" channel="ch{i % 40}.example">'
          f"<title>{i} {body[:51000]}</title></programme>\n")


def many_titles(w):
    w('<programme start="20261201100000 +0000" channel="5">\n')
    chunk = "".join(f"<title>Title {k}</title>\n" for k in range(1000))
    for _ in range(2000):
        w(chunk)
    w("<title>Casablanca</title></programme>\n")


def many_names(w):
    w('<channel id="big.example">\n')
    chunk = "".join(f"<display-name>Name {k}</display-name>\n" for k in range(1000))
    for _ in range(2000):
        w(chunk)
    w("</channel>\n")
    w('<programme start="20261201100000 +0000" channel="big.example">'
      "<title>Casablanca</title></programme>\n")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("long-titles", "many-titles", "many-names"):
        sys.exit(__doc__)
    kind, out = sys.argv[1], sys.argv[2]
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        w = f.write
        w('<?xml version="1.0" encoding="UTF-8"?>\n<tv generator-info-name="KDL bench">\n')
        {"long-titles": long_titles, "many-titles": many_titles, "many-names": many_names}[kind](w)
        w("</tv>\n")


if __name__ == "__main__":
    main()
