#!/usr/bin/env python3
"""The write-only floor: FILE's bytes, already in memory, written into a new
file OUT in 1 MiB blocks with the disk space of each reserved first, as
gradbands writes its output. Prints the seconds from the create to the
close; reading FILE is not timed."""
import ctypes
import os
import sys
import time

FALLOC_FL_KEEP_SIZE = 1
BLOCK = 1 << 20

data = memoryview(open(sys.argv[1], "rb").read())
libc = ctypes.CDLL(None, use_errno=True)
libc.fallocate.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_long, ctypes.c_long]
start = time.perf_counter()
fd = os.open(sys.argv[2], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
for offset in range(0, len(data), BLOCK):
    block = data[offset:offset + BLOCK]
    libc.fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, len(block))
    os.pwrite(fd, block, offset)
os.close(fd)
print(f"{time.perf_counter() - start:.6f}")
