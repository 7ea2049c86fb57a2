#!/usr/bin/env python3
"""Writes the Vodozori calibration wizards' pictures (24-bit BMP) into this folder.

Each is a dozer seen from the side or from above, drawn in plain blocks: body grey, tracks dark
grey, blade black, what the page asks about red (a measured point, the grouser, the antenna) and
the total station green. Pure blue is transparent where the pages draw them. Run it again to
rebuild the pictures.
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
W, H = 120, 80


def write(name, shapes):
    """A picture of rectangles (x0, y0, x1, y1, colour), the last one on top, on pure blue."""
    def pixel(x, y):
        colour = BLUE
        for (x0, y0, x1, y1, c) in shapes:
            if x0 <= x < x1 and y0 <= y < y1:
                colour = c
        return colour

    write_pixels(name, pixel, W, H)


def dot(cx, cy, c=RED):
    return [(cx - 3, cy - 3, cx + 4, cy + 4, c)]


# Side view: track, body, cab, blade on the ground at the right.
SIDE = [(20, 56, 90, 70, DARK), (28, 34, 82, 56, GREY), (40, 18, 62, 34, GREY), (92, 36, 98, 70, BLACK)]
# Plan view: two tracks, body, blade across the front (top).
PLAN = [(30, 22, 44, 76, DARK), (76, 22, 90, 76, DARK), (44, 28, 76, 70, GREY), (20, 8, 100, 14, BLACK)]
STATION = [(6, 66, 14, 74, GREEN), (9, 74, 11, 80, GREEN)]

pictures = {
    "vodozori_blade_straight.bmp": SIDE + [(92, 70, 98, 72, RED)],            # 13116
    "vodozori_blade_pitch.bmp": SIDE + [(92, 30, 98, 36, RED), (92, 70, 98, 72, RED)],  # 13117
    "vodozori_blade_pitch_tilt.bmp": SIDE + [(86, 30, 92, 36, RED), (92, 70, 98, 72, RED)],  # 13118
    "vodozori_blade_tilt.bmp": PLAN + [(20, 14, 100, 16, RED)],               # 13119
    "vodozori_antenna.bmp": PLAN + [(58, 40, 62, 58, BLACK)] + dot(60, 40) + dot(60, 58) + STATION,  # 13120
    "vodozori_blade_tips.bmp": PLAN + dot(20, 11) + dot(99, 11) + STATION,    # 13121
    "vodozori_station_first.bmp": PLAN + [(2, 2, 18, 18, GREEN)],             # 13122
    "vodozori_idler_sprocket.bmp": SIDE + dot(24, 63) + dot(86, 63) + STATION,  # 13123
    "vodozori_left_frame.bmp": PLAN + dot(37, 24) + dot(37, 74) + STATION,    # 13124
    "vodozori_station_second.bmp": PLAN + [(102, 62, 118, 78, GREEN)],        # 13125
    "vodozori_right_frame.bmp": PLAN + dot(83, 24) + dot(83, 74) + [(104, 66, 112, 74, GREEN)],  # 13126
    "vodozori_grouser.bmp": SIDE + [(20, 70, 90, 74, RED)],                   # 13195
}
for name, shapes in pictures.items():
    write(name, shapes)
