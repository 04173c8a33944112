#!/usr/bin/env python3
"""Compares search outputs as sets of hits.

  compare_hits.py KIND OURS OTHER [--encoding ENC] [--lines-only]
OURS is pdsearch output ("path //(line):{column}text"); OTHER is KIND output: "vimgrep"
(rg --vimgrep, ugrep -u -k -n: "path:line:column:text" with byte columns of the printed
line) or "grep" (grep -n: "path:line:text"). Byte columns are turned into character
columns (UTF-16 units) through the printed line. Dot files, which the program never
scans, are dropped from OTHER; paths are compared as real paths (links resolved). Prints one line: agree/DIFFER with the counts.
"""
import functools
import os
import re
import sys


@functools.lru_cache(maxsize=None)
def real(p):
    # The same file reached through a link counts once: the walk enters a linked folder
    # at the first way in (and follows file links), ripgrep at the real path only.
    return os.path.realpath(p)

ENTRY = re.compile(rb"^(.*?) //\((\d+)\):\{(\d+)\}")


def ours(path, lines_only):
    s = set()
    with open(path, "rb") as f:
        for line in f:
            m = ENTRY.match(line)
            if m:
                path = real(m.group(1))
                key = (path, int(m.group(2))) if lines_only else (path, int(m.group(2)), int(m.group(3)))
                s.add(key)
    return s


def units(b):
    t = b.decode("utf-8", errors="replace")
    return sum(2 if ord(c) > 0xFFFF else 1 for c in t)


def other(kind, path, lines_only):
    s = set()
    with open(path, "rb") as f:
        for line in f:
            line = line.rstrip(b"\n")
            parts = line.split(b":", 3 if kind == "vimgrep" else 2)
            if len(parts) < (4 if kind == "vimgrep" else 3):
                continue
            p = parts[0]
            if p.rsplit(b"/", 1)[-1].startswith(b"."):
                continue
            p = real(p)
            if not parts[1].isdigit() or (kind == "vimgrep" and not parts[2].isdigit()):
                continue  # not a hit line (a path with ":" in it, a message)
            n = int(parts[1])
            if lines_only or kind == "grep":
                s.add((p, n))
            else:
                col = units(parts[3][: int(parts[2]) - 1]) + 1
                s.add((p, n, col))
    return s


def main():
    kind, a, b = sys.argv[1], sys.argv[2], sys.argv[3]
    lines_only = "--lines-only" in sys.argv or kind == "grep"
    x, y = ours(a, lines_only), other(kind, b, lines_only)
    what = "(path,line)" if lines_only else "(path,line,column)"
    if x == y:
        print("agree on %d %s" % (len(x), what))
    else:
        print("DIFFER %s: ours %d, theirs %d, only ours %d, only theirs %d" % (what, len(x), len(y), len(x - y), len(y - x)))
        for k in list(x - y)[:3]:
            print("  only ours:", k)
        for k in list(y - x)[:3]:
            print("  only theirs:", k)


if __name__ == "__main__":
    main()
