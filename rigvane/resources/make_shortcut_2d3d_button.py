#!/usr/bin/env python3
"""Writes the paver's "3D/2D control..." shortcut button picture (24-bit BMP, 48 x 48) into this
folder.

shortcut_2d3d.bmp  "3D" over "2D" in block letters, parted by a bar: the button switches the
                   sides between design-referenced and two-dimensional control

Pure blue is transparent where the button draws it. Run it again to rebuild the picture.
"""
import bmp24

TRANSPARENT = (0, 0, 255)
BLACK = (0, 0, 0)
GREEN = (0, 150, 0)
SIZE = 48
SCALE = 2

GLYPHS = {
    "2": ["01110", "10001", "00001", "00110", "01000", "10000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "D": ["11100", "10010", "10001", "10001", "10001", "10010", "11100"],
}


def in_text(text, left, top, x, y):
    # Each glyph is 5 x 7 cells of SCALE pixels, one cell apart.
    column, row = (x - left) // SCALE, (y - top) // SCALE
    if x < left or y < top or row >= 7:
        return False
    index, cell = divmod(column, 6)
    if index >= len(text) or cell >= 5:
        return False
    return GLYPHS[text[index]][row][cell] == "1"


def pixel(x, y):
    if in_text("3D", 13, 5, x, y):
        return BLACK
    if in_text("2D", 13, 29, x, y):
        return GREEN
    if 22 <= y <= 23 and 8 <= x <= 40:
        return BLACK
    return TRANSPARENT


bmp24.write("shortcut_2d3d.bmp", SIZE, SIZE, pixel)
