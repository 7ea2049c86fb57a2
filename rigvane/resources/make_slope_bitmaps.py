#!/usr/bin/env python3
"""Writes the slope dialogs' pictures (24-bit BMP) into this folder.

slope_hvslope.bmp   the slope element's illustration: a right triangle with its horizontal (1),
                    vertical (2), grade angle (3) and slope (4) sides, black and grey on white
slope_marker.bmp    the complex slope's reference marker: a dark triangle pointing down on white
slope_overlay.bmp   the slope pictures' overlay: a small bucket outline on white

White is transparent where the dialogs draw them. Run it again to rebuild the pictures.
"""
import bmp24

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (96, 96, 96)
BLUE = (0, 0, 160)


write = bmp24.write


def near_segment(x, y, x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
    px, py = x0 + t * dx, y0 + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= width * width


def hvslope(x, y):
    # Triangle: (10, 50) to (110, 50) horizontal, (110, 50) to (110, 10) vertical, slope back.
    if near_segment(x, y, 10, 50, 110, 10, 1.2):
        return BLUE
    if near_segment(x, y, 10, 50, 110, 50, 1.0) or near_segment(x, y, 110, 50, 110, 10, 1.0):
        return BLACK
    # The grade's arc at the left corner.
    if 17 ** 2 <= (x - 10) ** 2 + (y - 50) ** 2 <= 19 ** 2 and x > 10 and y < 50 and (50 - y) <= 0.45 * (x - 10):
        return GREY
    return WHITE


def marker(x, y):
    # A triangle of 15 x 15 pointing down, tip at the bottom centre.
    half = (15 - y) / 2.0
    return GREY if y < 15 and abs(x - 7) <= half else WHITE


def overlay(x, y):
    # A bucket outline of 20 x 20: a rounded shell with three teeth below.
    shell = 7.5 ** 2 <= (x - 10) ** 2 + (y - 8) ** 2 <= 9 ** 2 and y >= 8
    teeth = 16 <= y <= 19 and x in (4, 5, 9, 10, 14, 15)
    return BLACK if shell or teeth else WHITE


def main():
    write("slope_hvslope.bmp", 120, 60, hvslope)
    write("slope_marker.bmp", 15, 16, marker)
    write("slope_overlay.bmp", 20, 20, overlay)


if __name__ == "__main__":
    main()
