#!/usr/bin/env python3
"""Reads pixels of PNG screenshots, 8-bit RGB or RGBA as Chromium writes
them.

pixels.py SHOT.png X,Y [X,Y ...]
    prints the colours as #rrggbb, one line each.
pixels.py column SHOT.png X Y0 Y1 [SHOT2.png]
    checks the pixels (X, Y0) to (X, Y1) and prints "ok" or each pixel
    that fails; checks, each given as an option before the files:
      --near=#rrggbb,...   within 2 per channel of one of these colours
      --among=#rrggbb,...  in each channel between the least and the most
                           of these colours, give or take 2: an edge
                           blending two bands, but no ground between them
      --like=SHOT2.png     within 2 per channel of the same pixel there
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6), "only 8-bit RGB(A)"
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        prev = line
    return rows, channels


def pixel(rows, channels, x, y):
    return tuple(rows[y][x * channels:x * channels + 3])


def near(a, b):
    return all(abs(p - q) <= 2 for p, q in zip(a, b))


def hex_colour(p):
    return "#%02x%02x%02x" % p


def column(args):
    options = [a for a in args if a.startswith("--")]
    shot, x, y0, y1 = [a for a in args if not a.startswith("--")]
    x, y0, y1 = (int(float(v)) for v in (x, y0, y1))
    rows, channels = read_png(shot)
    wanted, other, box = None, None, None
    for option in options:
        name, value = option.split("=", 1)
        if name == "--near":
            wanted = [tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))
                      for c in value.split(",")]
        elif name == "--among":
            colours = [tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))
                       for c in value.split(",")]
            box = [(min(c[k] for c in colours) - 2,
                    max(c[k] for c in colours) + 2) for k in range(3)]
        elif name == "--like":
            other = read_png(value)
    failures = 0
    for y in range(y0, y1 + 1):
        p = pixel(rows, channels, x, y)
        bad = []
        if wanted and not any(near(p, w) for w in wanted):
            bad.append("no band's colour")
        if box and not all(lo <= v <= hi for v, (lo, hi) in zip(p, box)):
            bad.append("not between the bands' colours")
        if other:
            q = pixel(other[0], other[1], x, y)
            if not near(p, q):
                bad.append("the other shows " + hex_colour(q))
        if bad:
            failures += 1
            if failures <= 5:
                print("%s,%d: %s, %s" % (x, y, hex_colour(p), "; ".join(bad)))
    if not failures:
        print("ok")
    return failures == 0


def main():
    if sys.argv[1] == "column":
        sys.exit(0 if column(sys.argv[2:]) else 1)
    rows, channels = read_png(sys.argv[1])
    for point in sys.argv[2:]:
        x, y = (int(float(v)) for v in point.split(","))
        p = rows[y][x * channels:x * channels + 3]
        print("#%02x%02x%02x" % tuple(p))


if __name__ == "__main__":
    main()
