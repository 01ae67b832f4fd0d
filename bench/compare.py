#!/usr/bin/env python3
"""Alternating runs of several gradbands builds on one input, nothing else
in between: each run copies INPUT to jwc_temp.txt beside it and starts the
next build in turn. Prints the medians (ms) and each build's ratio to the
first.

usage: compare.py INPUT RUNS [ARG...] -- GRADBANDS...
e.g.   bench/gen_exchange.py 10000 /tmp/c/in.txt
       bench/compare.py /tmp/c/in.txt 21 -- old/gradbands build/release/gradbands"""
import os
import shutil
import statistics
import subprocess
import sys
import time


def main():
    split = sys.argv.index("--")
    source, runs = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    args, programs = sys.argv[3:split], [os.path.abspath(p) for p in sys.argv[split + 1:]]
    os.chdir(os.path.dirname(source))
    times = {p: [] for p in programs}
    for _ in range(runs):
        for program in programs:
            shutil.copyfile(source, "jwc_temp.txt")
            start = time.perf_counter()
            subprocess.run([program] + args, check=True)
            times[program].append(time.perf_counter() - start)
    medians = [statistics.median(times[p]) for p in programs]
    print(os.path.basename(source), " ".join(args),
          " ".join("%.3f" % (m * 1000) for m in medians), "ms; / first:",
          " ".join("%.3f" % (m / medians[0]) for m in medians[1:]))


if __name__ == "__main__":
    main()
