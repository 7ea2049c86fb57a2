#!/usr/bin/env python3
"""Writes the dozer setup pages' pictures (24-bit BMP) into this folder.

dozer_body_cor.bmp      the body centre-of-rotation page: a dozer seen from above, tracks dark
                        grey, body grey, blade black, the centre of rotation a red cross

Pure blue is transparent where the pages draw them. Run it again to rebuild the pictures.
"""
import bmp24

BLUE = (0, 0, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
DARK = (64, 64, 64)
RED = (220, 0, 0)
GREEN = (0, 160, 0)


def write(name, width, height, shapes):
    def pixel(x, y):
        colour = BLUE
        for (x0, y0, x1, y1, c) in shapes:
            if x0 <= x < x1 and y0 <= y < y1:
                colour = c
        return colour

    bmp24.write(name, width, height, pixel)


def cross(cx, cy, c):
    return [(cx - 6, cy - 1, cx + 7, cy + 2, c), (cx - 1, cy - 6, cx + 2, cy + 7, c)]


write("dozer_body_cor.bmp", 120, 100,
      [(20, 30, 34, 90, DARK), (86, 30, 100, 90, DARK), (34, 36, 86, 84, GREY), (10, 10, 110, 18, BLACK)]
      + cross(60, 62, RED))
