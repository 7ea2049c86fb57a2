#!/usr/bin/env python3
"""Draws surface_ticks.bmp: two 16 x 16 images side by side on white (the see-through colour),
the first empty, the second a dark green tick, for the current surface of the surface lists."""
import os
import struct

W, H = 32, 16
WHITE = (255, 255, 255)
TICK = (0, 128, 0)

pixels = [[WHITE] * W for _ in range(H)]
# The tick of the second image: a short stroke down to the right, then a long one up to the right.
stroke = [(3, 8), (4, 9), (5, 10), (6, 11), (7, 10), (8, 9), (9, 8), (10, 7), (11, 6), (12, 5), (13, 4)]
for x, y in stroke:
    for dy in (0, 1):
        pixels[y + dy][16 + x] = TICK

row_bytes = (W * 3 + 3) & ~3
image = bytearray()
for y in range(H - 1, -1, -1):  # bottom-up rows
    row = bytearray()
    for r, g, b in pixels[y]:
        row += bytes((b, g, r))
    row += bytes(row_bytes - len(row))
    image += row

header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(image), 0, 0, 14 + 40)
info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(image), 2835, 2835, 0, 0)
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'surface_ticks.bmp')
with open(out, 'wb') as f:
    f.write(header + info + image)
