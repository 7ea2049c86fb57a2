#!/usr/bin/env python3
"""Writes the snow groomer boom page's picture snow_groomer_boom.bmp (24-bit BMP) into this folder.

The groomer from the side, ahead to the right: tracks, the body with its cab, the boom from its
pivot on the body's front forward to the blade. The marks are the page's three measurements:
(1) the pivot height above the ground, (2) the boom length, (3) the pivot ahead of the body's
centre. Pure blue is transparent where the page draws it. Run it again to rebuild the picture.
"""
import bmp24

TRANSPARENT = (0, 0, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
ORANGE = (230, 110, 0)
RED = (200, 0, 0)
WIDTH, HEIGHT = 160, 120
GROUND = 100
PIVOT = (100, 62)
BLADE_X = 140


def inside(x, y, box):
    left, top, right, bottom = box
    return left <= x <= right and top <= y <= bottom


def pixel(x, y):
    # Measurement marks: (1) vertical at the pivot, (2) along the boom, (3) horizontal above the body.
    if x == PIVOT[0] - 4 and PIVOT[1] <= y <= GROUND:
        return RED
    if y == PIVOT[1] - 6 and PIVOT[0] <= x <= BLADE_X:
        return RED
    if y == 18 and 60 <= x <= PIVOT[0]:
        return RED
    if y == GROUND + 1:
        return BLACK
    if inside(x, y, (30, GROUND - 12, 110, GROUND)):  # tracks
        return GREY
    if inside(x, y, (40, 50, 100, GROUND - 12)):  # body
        return ORANGE
    if inside(x, y, (55, 26, 85, 50)):  # cab
        return ORANGE if not inside(x, y, (60, 30, 80, 42)) else (180, 220, 255)
    if PIVOT[0] <= x <= BLADE_X and abs(y - (PIVOT[1] + (x - PIVOT[0]) * 0.4)) <= 2:  # boom
        return BLACK
    if inside(x, y, (BLADE_X, 60, BLADE_X + 6, GROUND)):  # blade
        return GREY
    return TRANSPARENT


bmp24.write("snow_groomer_boom.bmp", WIDTH, HEIGHT, pixel)
