#!/usr/bin/env python3
"""Writes the pictures of the Vodozori dozer's wear and pitch-rod pages (24-bit BMP) into this folder.

vodozori_cutting_edge.bmp   the cutting-edge height: blade side view, the edge height marked red
vodozori_roller_linkage.bmp the track roller and linkage height: a track with the height marked red
vodozori_pitch_rod.bmp      the pitch rod of a plain blade: the rod between frame and blade, green
vodozori_pitch_rod_1.bmp    the same for blade type 1 (the rod above the frame)

Pure blue is transparent where the pages draw them. Run it again to rebuild the pictures.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_excavator_pictures import write as write_pixels  # noqa: E402 (the BMP writer)

BLUE = (0, 0, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
DARK = (64, 64, 64)
RED = (220, 0, 0)
GREEN = (0, 160, 0)


def write(name, width, height, shapes):
    """A picture of rectangles (x0, y0, x1, y1, colour), the last one on top, on pure blue."""
    def pixel(x, y):
        colour = BLUE
        for (x0, y0, x1, y1, c) in shapes:
            if x0 <= x < x1 and y0 <= y < y1:
                colour = c
        return colour

    write_pixels(name, pixel, width, height)


write("vodozori_cutting_edge.bmp", 120, 80,
      [(30, 10, 46, 70, GREY), (30, 62, 60, 70, BLACK), (64, 62, 68, 70, RED), (60, 66, 72, 67, RED)])
write("vodozori_roller_linkage.bmp", 120, 80,
      [(10, 40, 110, 60, DARK), (20, 50, 30, 60, GREY), (50, 50, 60, 60, GREY), (80, 50, 90, 60, GREY),
       (112, 40, 116, 70, RED)])
write("vodozori_pitch_rod.bmp", 120, 80,
      [(10, 10, 24, 70, GREY), (24, 48, 100, 54, DARK), (24, 30, 90, 34, GREEN)])
write("vodozori_pitch_rod_1.bmp", 120, 80,
      [(10, 10, 24, 70, GREY), (24, 48, 100, 54, DARK), (24, 14, 100, 18, GREEN)])
