#!/usr/bin/env python3
"""Writes the picture of the concrete screed dimensions page (24-bit BMP) into this folder, on the
pure blue ground the page leaves unpainted: the screed seen from behind, a sensor mast at each end
with the height and side-offset marks, and the screed width below.

concrete_screed.bmp     the screed, its two sensors and its width (13205)

Run it again to rebuild the picture.
"""
import bmp24

BLUE = (0, 0, 255)
SCREED = (80, 80, 80)
MAST = (240, 175, 0)
SENSOR = (220, 30, 30)
LINE = (255, 255, 255)
W, H = 180, 110
LEFT, RIGHT, TOP, BOTTOM = 20, 160, 70, 84


def pixel(x, y):
    if LEFT <= x <= RIGHT and TOP <= y <= BOTTOM:
        return SCREED
    for mast in (LEFT + 10, RIGHT - 10):
        if abs(x - mast) <= 1 and 24 <= y < TOP:
            return MAST
        if abs(x - mast) <= 5 and 16 <= y <= 24:
            return SENSOR
    if y == 96 and LEFT <= x <= RIGHT:
        return LINE
    if (x == LEFT or x == RIGHT) and 92 <= y <= 100:
        return LINE
    if x == 8 and 20 <= y <= TOP:
        return LINE
    return BLUE


bmp24.write("concrete_screed.bmp", W, H, pixel)
