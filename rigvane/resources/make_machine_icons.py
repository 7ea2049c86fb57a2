#!/usr/bin/env python3
"""Writes the machine list's icon strip machine_icons.bmp (24-bit BMP) into this folder.

The strip holds 22 square icons of 48 x 48 pixels side by side; icon n is at x = 48 n. Each icon
is a disc of its own colour on white with a darker band across it, so that the machine types'
icons differ at a glance. Run it again to rebuild the strip.
"""
import colorsys
import struct

SIDE = 48
COUNT = 22


def pixel(icon, x, y):
    r, g, b = colorsys.hsv_to_rgb(icon / COUNT, 0.75, 0.9)
    cx = cy = (SIDE - 1) / 2
    if (x - cx) ** 2 + (y - cy) ** 2 > (SIDE / 2 - 3) ** 2:
        return (255, 255, 255)
    shade = 0.6 if abs(y - cy) < 4 else 1.0
    return tuple(int(255 * c * shade) for c in (r, g, b))


def main():
    width = SIDE * COUNT
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(SIDE - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x // SIDE, x % SIDE, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, SIDE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open("machine_icons.bmp", "wb") as out:
        out.write(header + info + data)


if __name__ == "__main__":
    main()
