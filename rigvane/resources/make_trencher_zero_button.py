#!/usr/bin/env python3
"""Writes the trencher's zero shortcut button picture (24-bit BMP, 48 x 48) into this folder.

trencher_zero.bmp  the boom from the side, sloping down from its pivot to the chain, over the
                   level line the benchmark takes, with a ring for zero at the pivot

Pure blue is transparent where the button draws it. Run it again to rebuild the picture.
"""
import bmp24

TRANSPARENT = (0, 0, 255)
BLACK = (0, 0, 0)
YELLOW = (230, 180, 0)
RED = (200, 0, 0)
SIZE = 48


def on_boom(x, y):
    # From the pivot (10, 14) down to the chain's end (40, 34), 4 px thick.
    if x < 10 or x > 40:
        return False
    centre = 14 + (x - 10) * 20.0 / 30.0
    return abs(y - centre) <= 2


def ring(x, y):
    d2 = (x - 10) ** 2 + (y - 14) ** 2
    return 25 <= d2 <= 49


def pixel(x, y):
    if ring(x, y):
        return RED
    if on_boom(x, y):
        return YELLOW
    if y == 40 and 4 <= x <= 44:
        return BLACK
    return TRANSPARENT


bmp24.write("trencher_zero.bmp", SIZE, SIZE, pixel)
