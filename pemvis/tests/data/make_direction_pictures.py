#!/usr/bin/env python3
"""Writes the test direction pictures (24-bit BMP, 20 x 20) into this folder: a solid blue
square for forward (dir_forward.bmp) and a solid magenta one for reverse (dir_reverse.bmp),
each with a one-pixel RGB(128, 128, 0) see-through rim. Run it again to rebuild them."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "resources"))
from make_pictures import write_bmp  # noqa: E402

OLIVE = (128, 128, 0)


def square(colour, size=20):
    def pixel(x, y):
        if x in (0, size - 1) or y in (0, size - 1):
            return OLIVE
        return colour
    return pixel


here = os.path.dirname(os.path.abspath(__file__))
write_bmp(os.path.join(here, "dir_forward.bmp"), 20, 20, square((0, 0, 255)))
write_bmp(os.path.join(here, "dir_reverse.bmp"), 20, 20, square((255, 0, 255)))
