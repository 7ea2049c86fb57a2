#!/usr/bin/env python3
"""Writes the message box's four 32 x 32 icon pictures (24-bit BMP) into this folder.

White is the see-through colour of the pictures. Each icon is a filled shape with a white sign
drawn in it: stop (a red disc with a cross), question (a blue disc with "?"), exclamation (a
yellow triangle with "!") and information (a blue disc with "i"). Run it again to rebuild them.
"""
import struct

SIZE = 32
WHITE = (255, 255, 255)

def disc(x, y, cx=15.5, cy=15.5, r=14.5):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

def triangle(x, y):
    # Apex at the top middle, base along the bottom rows.
    if y < 2 or y > 29:
        return False
    half = (y - 2) * 15.0 / 27.0
    return abs(x - 15.5) <= half + 0.5

# Signs as rows of text: '#' marks the sign's pixels, centred on the icon.
CROSS = ["#    #", " #  # ", "  ##  ", "  ##  ", " #  # ", "#    #"]
QUESTION = [" #### ", "##  ##", "    ##", "   ## ", "  ##  ", "  ##  ", "      ", "  ##  ", "  ##  "]
BANG = ["##", "##", "##", "##", "##", "##", "  ", "##", "##"]
INFO = ["##", "##", "  ", "##", "##", "##", "##", "##", "##"]

def sign_pixels(rows, scale, top):
    width = max(len(r) for r in rows) * scale
    left = (SIZE - width) // 2
    pixels = set()
    for j, row in enumerate(rows):
        for i, c in enumerate(row):
            if c == '#':
                for dy in range(scale):
                    for dx in range(scale):
                        pixels.add((left + i * scale + dx, top + j * scale + dy))
    return pixels

def icon(shape, colour, sign, sign_colour):
    out = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if (x, y) in sign:
                row.append(sign_colour)
            elif shape(x, y):
                row.append(colour)
            else:
                row.append(WHITE)
        out.append(row)
    return out

def write_bmp(name, pixels):
    row_bytes = SIZE * 3
    data = bytearray()
    for row in reversed(pixels):  # bottom-up
        for r, g, b in row:
            data += bytes((b, g, r))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(name, 'wb') as f:
        f.write(header + info + data)
    assert row_bytes % 4 == 0

write_bmp('stop.bmp', icon(disc, (200, 30, 30), sign_pixels(CROSS, 3, 7), (250, 250, 250)))
write_bmp('question.bmp', icon(disc, (40, 90, 200), sign_pixels(QUESTION, 2, 7), (250, 250, 250)))
write_bmp('exclamation.bmp', icon(triangle, (240, 200, 20), sign_pixels(BANG, 2, 9), (20, 20, 20)))
write_bmp('information.bmp', icon(disc, (40, 90, 200), sign_pixels(INFO, 2, 7), (250, 250, 250)))
