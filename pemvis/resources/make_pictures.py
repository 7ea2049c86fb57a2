#!/usr/bin/env python3
"""Writes the library's pictures (24-bit BMP) into this folder.

- auto.bmp (41 x 17): the automatic-control badge, a black pill with rounded ends and the word
  AUTO in yellow RGB(255, 255, 0); white, the see-through colour, outside the pill.
- auto_blank.bmp (41 x 17): the same pill without the word.
- load_log_file.bmp (48 x 48): a sheet of lined paper with a green arrow into it, for the
  connecting dialog's log-file button; white is see-through.
Run it again to rebuild them.
"""
import struct

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
YELLOW = (255, 255, 0)

# 5 x 7 letters, '#' marks the pixels.
GLYPHS = {
    'A': [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'U': ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'T': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    'O': [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
}


def write_bmp(path, width, height, pixel):
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def pill(x, y, width=41, height=17):
    r = (height - 1) / 2.0
    cy = r
    left, right = r, width - 1 - r
    cx = min(max(x, left), right)
    return (x - cx) ** 2 + (y - cy) ** 2 <= (r + 0.25) ** 2


def word_pixels(word, width=41, height=17):
    total = len(word) * 5 + (len(word) - 1) * 2
    left = (width - total) // 2
    top = (height - 7) // 2
    pixels = set()
    for k, letter in enumerate(word):
        for j, row in enumerate(GLYPHS[letter]):
            for i, c in enumerate(row):
                if c == '#':
                    pixels.add((left + k * 7 + i, top + j))
    return pixels


AUTO = word_pixels("AUTO")


def auto_badge(x, y):
    if not pill(x, y):
        return WHITE
    return YELLOW if (x, y) in AUTO else BLACK


def blank_badge(x, y):
    return BLACK if pill(x, y) else WHITE


def log_file(x, y):
    # The sheet: a grey-edged white page with blue lines; the arrow points into its left edge.
    if 14 <= x <= 41 and 4 <= y <= 43:
        if x in (14, 41) or y in (4, 43):
            return (64, 64, 64)
        if y % 6 == 2 and 18 <= x <= 37:
            return (0, 0, 200)
        return (250, 250, 240)
    if 18 <= y <= 29 and 2 <= x <= 13:
        if 21 <= y <= 26 and x <= 8:
            return (0, 160, 0)
        if x > 8 and abs(y - 23.5) <= (13 - x) + 0.5:
            return (0, 160, 0)
    return WHITE


if __name__ == "__main__":
    write_bmp("auto.bmp", 41, 17, auto_badge)
    write_bmp("auto_blank.bmp", 41, 17, blank_badge)
    write_bmp("load_log_file.bmp", 48, 48, log_file)
