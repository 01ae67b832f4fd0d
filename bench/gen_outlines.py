#!/usr/bin/env python3
"""Writes a seeded exchange file of N line records that make closed
outlines of 100 edges each (N / 100 of them, on a grid): star-like, so
concave, some edges drawn backwards, each shared corner the same text in
both records, as the host writes a drawn polygon. CR LF ended.

usage: gen_outlines.py N OUT [SEED]"""
import math
import random
import sys

EDGES = 100


def main():
    count, out = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    outlines = max(1, count // EDGES)
    side = math.ceil(math.sqrt(outlines))
    lines = ["hq", "lc1", "lt1"]
    for k in range(outlines):
        cx, cy = 300.0 * (k % side), 300.0 * (k // side)
        corners = []
        for i in range(EDGES):
            a = 2 * math.pi * i / EDGES
            r = rng.uniform(60, 120)
            corners.append("%.6f %.6f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
        for i in range(EDGES):
            a, b = corners[i], corners[(i + 1) % EDGES]
            if rng.random() < 0.2:
                a, b = b, a
            lines.append(" " + a + " " + b)
    with open(out, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main()
