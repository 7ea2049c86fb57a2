#!/usr/bin/env python3
"""Draws the project plan view's cursors: the pan cursor (a four-way arrow) and the selection
cross in white (for dark backgrounds) and in black (for light ones). Writes pan.cur, sel.cur and
sel_black.cur (32 x 32, 32 bits with an AND mask). Run it in this folder after changing a cursor;
the files it writes are kept in the repository."""

import struct

N = 32
CLEAR = None
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def blank():
    return [[CLEAR for _ in range(N)] for _ in range(N)]


def put(px, x, y, c):
    if 0 <= x < N and 0 <= y < N:
        px[y][x] = c


def outlined(shape, fill, edge):
    """Paints the set of (x, y) in `fill` with a one-pixel `edge` around it."""
    px = blank()
    for x, y in shape:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if (x + dx, y + dy) not in shape:
                    put(px, x + dx, y + dy, edge)
    for x, y in shape:
        put(px, x, y, fill)
    return px


def cross():
    c = 15
    shape = set()
    for i in range(4, 27):
        if abs(i - c) > 2:
            shape.add((i, c))
            shape.add((c, i))
    return shape


def four_way_arrow():
    c = 15
    shape = set()
    for i in range(5, 26):
        shape.add((i, c))
        shape.add((c, i))
    for k in range(1, 5):  # arrow heads
        for j in range(-k, k + 1):
            shape.add((c + j, 1 + k))
            shape.add((c + j, 29 - k))
            shape.add((1 + k, c + j))
            shape.add((29 - k, c + j))
    return shape


def write_cursor(name, px, hotspot):
    rows = []
    mask = []
    for y in reversed(range(N)):  # bottom-up
        row = b""
        bits = 0
        for x in range(N):
            c = px[y][x]
            if c is None:
                row += struct.pack("<BBBB", 0, 0, 0, 0)
                bits |= 1 << (31 - x)
            else:
                row += struct.pack("<BBBB", c[2], c[1], c[0], 255)
        rows.append(row)
        mask.append(struct.pack(">I", bits))
    header = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, 32, 0, 0, 0, 0, 0, 0)
    image = header + b"".join(rows) + b"".join(mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", N, N, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    with open(name, "wb") as f:
        f.write(directory + entry + image)


write_cursor("pan.cur", outlined(four_way_arrow(), WHITE, BLACK), (15, 15))
write_cursor("sel.cur", outlined(cross(), WHITE, CLEAR), (15, 15))
write_cursor("sel_black.cur", outlined(cross(), BLACK, CLEAR), (15, 15))
