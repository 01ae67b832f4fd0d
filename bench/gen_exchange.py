#!/usr/bin/env python3
"""Writes a seeded exchange file of N line records with realistic
coordinates (0 to 6 decimals, negatives, magnitudes up to 1e5) and a few
non-record lines, CR LF ended like the host writes it.

usage: gen_exchange.py N OUT [SEED]"""
import random
import sys


def coordinate(rng):
    magnitude = 10 ** rng.uniform(-1, 5)
    value = rng.choice((-1, 1)) * magnitude
    return "%.*f" % (rng.randint(0, 6), value)


def main():
    count, out = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    lines = ["hq", "lc1", "lt1"]
    for i in range(count):
        if i % 1000 == 999:
            lines.append("ch 0 0 1 0 \"note")
        lines.append(" " + " ".join(coordinate(rng) for _ in range(4)))
    with open(out, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main()
