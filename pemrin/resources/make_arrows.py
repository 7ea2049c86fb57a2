#!/usr/bin/env python3
"""Writes the report list's arrow pictures (24-bit BMP) into this folder.

sort_up.bmp and sort_down.bmp (9 x 5): the header's sort arrows, a dark triangle pointing up
(ascending) or down (descending) on the see-through olive 0x808000 (RGB 128, 128, 0).
combo_arrow.bmp (9 x 5): the arrow of a combo cell, a black triangle pointing down on white; the
list copies it with AND, so the white leaves the cell as it was. Run it again to rebuild them.
"""
import struct

W, H = 9, 5
OLIVE = (128, 128, 0)
DARK = (64, 64, 64)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def down(x, y):
    # Row 0 is the wide base, row 4 the point.
    return y <= x <= W - 1 - y


def up(x, y):
    return down(x, H - 1 - y)


def write(name, inside, fore, back):
    stride = (W * 3 + 3) & ~3
    rows = []
    for y in range(H - 1, -1, -1):  # bottom-up
        row = b''.join(bytes(reversed(fore if inside(x, y) else back)) for x in range(W))
        rows.append(row + b'\0' * (stride - W * 3))
    pixels = b''.join(rows)
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(name, 'wb') as f:
        f.write(header + info + pixels)


write('sort_up.bmp', up, DARK, OLIVE)
write('sort_down.bmp', down, DARK, OLIVE)
write('combo_arrow.bmp', down, BLACK, WHITE)
