#!/usr/bin/env python3
"""Draws the point list's small pictures: the check boxes of the state image list (none,
unchecked, checked; blue is see-through) and the header's sort arrows (9 x 5; the button face
shows through grey).
Run it in this folder; the files it writes are kept in the repository."""

import struct

WHITE = (255, 255, 255)
BLUE = (0, 0, 255)
BLACK = (0, 0, 0)
GREY = (192, 192, 192)
GREEN = (32, 150, 60)
DARK = (64, 64, 64)


def write_bmp(path, px):
    h, w = len(px), len(px[0])
    stride = (w * 3 + 3) & ~3
    data = b""
    for row in reversed(px):
        line = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in row)
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def canvas(w, h, fill):
    return [[fill for _ in range(w)] for _ in range(h)]


# The row images are the program's bitmap 32, drawn by make_surface_ticks.py.

# State images: image 0 is never shown; 1 an empty box, 2 a ticked box.
checks = canvas(48, 16, BLUE)
for x0, ticked in ((16, False), (32, True)):
    for y in range(2, 14):
        for x in range(x0 + 2, x0 + 14):
            edge = y in (2, 13) or x in (x0 + 2, x0 + 13)
            checks[y][x] = BLACK if edge else WHITE
    if ticked:
        for i, (x, y) in enumerate([(5, 8), (6, 9), (7, 10), (8, 9), (9, 8), (10, 7), (11, 6)]):
            checks[y][x0 + x] = BLACK
            checks[y - 1][x0 + x] = BLACK
write_bmp("pointlist_checks.bmp", checks)

# Sort arrows: up for ascending, down for descending.
for name, up in (("pointlist_ascending.bmp", True), ("pointlist_descending.bmp", False)):
    arrow = canvas(9, 5, GREY)
    for r in range(5):
        y = r if up else 4 - r
        for x in range(4 - r, 5 + r):
            arrow[y][x] = DARK
    write_bmp(name, arrow)
