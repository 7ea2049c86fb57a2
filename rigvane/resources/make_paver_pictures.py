#!/usr/bin/env python3
"""Writes the pictures of the two-sided pavers' setup pages (24-bit BMP) into this folder, on the
pure blue ground the pages leave unpainted. Each is a plan view, the machine's front at the top:
the body, its four tracks, the screed behind it, and the parts the page asks about.

paver_tracks.bmp        the body and its four tracks (the track page)
paver_sonic.bmp         the screed with a sonic sensor ahead of each end (the sonic sensor page)
paver_gps_left.bmp      an antenna on the screed's left end       paver_gps_right.bmp   ... right end
paver_prism_left.bmp    a prism on the screed's left end          paver_prism_right.bmp ... right end
paver_pz_left.bmp       a laser-augmented antenna, left end       paver_pz_right.bmp    ... right end

Run it again to rebuild the pictures.
"""
import bmp24

BLUE = (0, 0, 255)
BODY = (150, 150, 150)
TRACK = (40, 40, 40)
SCREED = (90, 70, 50)
RED = (220, 30, 30)
GREEN = (20, 160, 40)
YELLOW = (240, 200, 0)
W = H = 160


def inside_rect(x, y, left, top, right, bottom):
    return left <= x < right and top <= y < bottom


def picture(marker=None, side=None, tracks=True, sonic=False):
    def pixel(x, y):
        end_x = 28 if side == "left" else 132
        if marker and (x - end_x) ** 2 + (y - 112) ** 2 <= 64:
            if marker == "prism":
                return GREEN if abs(x - end_x) <= (y - 104) * 0.6 else BLUE
            if marker == "pz" and (x - end_x) ** 2 + (y - 112) ** 2 <= 12:
                return YELLOW
            return RED
        if sonic:
            for sx in (28, 132):
                if (x - sx) ** 2 + (y - 84) ** 2 <= 36:
                    return RED
        if tracks:
            for left, top in ((40, 20), (104, 20), (40, 72), (104, 72)):
                if inside_rect(x, y, left, top, left + 16, top + 30):
                    return TRACK
        if inside_rect(x, y, 52, 24, 108, 100):
            return BODY
        if inside_rect(x, y, 20, 104, 140, 120):
            return SCREED
        return BLUE
    return pixel


bmp24.write("paver_tracks.bmp", W, H, picture())
bmp24.write("paver_sonic.bmp", W, H, picture(tracks=False, sonic=True))
for marker in ("gps", "prism", "pz"):
    for side in ("left", "right"):
        bmp24.write(f"paver_{marker}_{side}.bmp", W, H, picture(marker, side))
