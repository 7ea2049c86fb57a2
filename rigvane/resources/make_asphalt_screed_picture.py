#!/usr/bin/env python3
"""Writes the picture of the asphalt screed dimensions dialog (24-bit BMP) into this folder, on
the pure blue ground the dialog leaves unpainted: the screed in plan, the machine's front at the
top, with its reference mark and two dimension lines -- the whole width below it and the width
left of the reference above it.

asphalt_screed.bmp      the screed, its reference and its two widths (13336)

Run it again to rebuild the picture.
"""
import bmp24

BLUE = (0, 0, 255)
SCREED = (90, 70, 50)
BODY = (150, 150, 150)
RED = (220, 30, 30)
LINE = (255, 255, 255)
W, H = 180, 120
LEFT, RIGHT, REFERENCE = 20, 160, 70


def pixel(x, y):
    if 44 <= y < 70 and abs(x - REFERENCE) <= 1:
        return RED
    if 10 <= y < 46 and 60 <= x < 120:
        return BODY
    if 50 <= y < 66 and LEFT <= x < RIGHT:
        return SCREED
    # the whole width below the screed, the left width above it, each with its end ticks
    if (y == 84 and LEFT <= x < RIGHT) or (78 <= y <= 90 and x in (LEFT, RIGHT - 1)):
        return LINE
    if (y == 40 and LEFT <= x <= REFERENCE and not 60 <= x < 120) or (34 <= y <= 46 and x == LEFT):
        return LINE
    return BLUE


bmp24.write("asphalt_screed.bmp", W, H, pixel)
