#!/usr/bin/env python3
"""Writes the GNSS buttons' pictures (24-bit BMP) into this folder.

- gnss_up_small.bmp, gnss_down_small.bmp (27 x 31) and gnss_up_wide.bmp, gnss_down_wide.bmp
  (47 x 73): a white arrow with a dark rim on RGB(128, 128, 0), the see-through colour.
- gnss_receiver.bmp (23 x 21): a GNSS antenna on a pole; white is see-through.
- gnss_ebrisk.bmp (48 x 59): the antenna on its pole under a satellite; white is see-through.
- gnss_radio_small.bmp (25 x 21), gnss_radio_large.bmp (48 x 60): a radio mast sending waves;
  white is see-through.
- gnss_cross_small.bmp (25 x 21), gnss_cross_large.bmp (43 x 60): a black X drawn over an icon;
  white is see-through.
Run it again to rebuild them.
"""
import math

from make_pictures import write_bmp

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
OLIVE = (128, 128, 0)
DARK = (40, 40, 40)
GREY = (96, 96, 96)
BLUE = (0, 64, 200)


def arrow(width, height, up):
    """A white arrow: a head over the upper 45 % and a shaft of a third of the width."""
    head = int(height * 0.45)
    shaft = max(3, width // 3)

    def inside(x, y):
        yy = y if up else height - 1 - y
        if yy < head:
            half = (width - 1) / 2.0 * (yy + 1) / head
            return abs(x - (width - 1) / 2.0) <= half
        return abs(x - (width - 1) / 2.0) <= shaft / 2.0 and yy < height - 1

    def pixel(x, y):
        if not inside(x, y):
            return OLIVE
        rim = any(not inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return DARK if rim else WHITE

    return pixel


def cross(width, height):
    thickness = max(2.0, min(width, height) / 8.0)

    def pixel(x, y):
        u = x / (width - 1)
        v = y / (height - 1)
        d1 = abs(u - v) * min(width, height)
        d2 = abs(u + v - 1) * min(width, height)
        return BLACK if min(d1, d2) <= thickness / 2 else WHITE

    return pixel


def antenna(width, height, top=0):
    """A flat antenna disc over a pole standing on the bottom edge; `top` leaves room above."""
    cx = (width - 1) / 2.0
    disc_h = max(3, (height - top) // 5)
    disc_w = width * 0.8

    def pixel(x, y):
        if y < top:
            return WHITE
        if top <= y < top + disc_h and abs(x - cx) <= disc_w / 2 * (1 - 0.3 * (y - top) / disc_h):
            return GREY if y > top else DARK
        if y >= top + disc_h and abs(x - cx) <= max(1, width // 12):
            return DARK
        if y >= height - 2 and abs(x - cx) <= width / 4:
            return DARK
        return WHITE

    return pixel


def ebrisk(width, height):
    base = antenna(width, height, top=height // 3)

    def pixel(x, y):
        # The satellite: a body with two panels, top right.
        sx, sy = width * 0.72, height * 0.14
        if abs(x - sx) <= 3 and abs(y - sy) <= 3:
            return DARK
        if abs(y - sy) <= 2 and 4 < abs(x - sx) <= 11:
            return BLUE
        return base(x, y)

    return pixel


def radio(width, height):
    cx = width / 2.0
    mast_top = height * 0.35

    def pixel(x, y):
        # A mast of two legs, and three wave arcs on each side of its tip.
        if y >= mast_top:
            spread = (y - mast_top) / (height - mast_top) * width * 0.3
            if abs(abs(x - cx) - spread) <= max(0.8, width / 40):
                return DARK
            if y >= height - 2 and abs(x - cx) <= width * 0.32:
                return DARK
        r = math.hypot(x - cx, (y - mast_top) * 1.1)
        if y <= mast_top + height * 0.08 and abs(x - cx) > 1:
            for k in (1, 2, 3):
                if abs(r - k * height * 0.1) <= max(0.6, height / 45):
                    return DARK
        if r <= max(1.2, height / 30):
            return DARK
        return WHITE

    return pixel


def main():
    write_bmp("gnss_up_small.bmp", 27, 31, arrow(27, 31, True))
    write_bmp("gnss_down_small.bmp", 27, 31, arrow(27, 31, False))
    write_bmp("gnss_up_wide.bmp", 47, 73, arrow(47, 73, True))
    write_bmp("gnss_down_wide.bmp", 47, 73, arrow(47, 73, False))
    write_bmp("gnss_receiver.bmp", 23, 21, antenna(23, 21))
    write_bmp("gnss_ebrisk.bmp", 48, 59, ebrisk(48, 59))
    write_bmp("gnss_radio_small.bmp", 25, 21, radio(25, 21))
    write_bmp("gnss_radio_large.bmp", 48, 60, radio(48, 60))
    write_bmp("gnss_cross_small.bmp", 25, 21, cross(25, 21))
    write_bmp("gnss_cross_large.bmp", 43, 60, cross(43, 60))


if __name__ == "__main__":
    main()
