#!/usr/bin/env python3
"""Writes the pictures of the skid steer's track page and GPS-on-implement pages (24-bit BMP) into
this folder, on the pure blue ground the pages leave unpainted. Each is a plan view, the machine's
front at the top: the body in the skid steer's body colour between its two tracks, the lift arms
and the cutting head across the front.

skid_steer_tracks.bmp        the machine with the track page's two measurements in yellow: from
                             the head's control point (red, the middle of its front edge) back to
                             the tracks' middle, and across to the left track's centre line; 160
                             x 104, as low as the track page's picture frame
skid_steer_<sensor>_<end>.bmp  160 x 160: the sensor on the head's left or right end (end), a
                             laser-augmented antenna (pz), an antenna (gps) or a prism (prism)

Run it again to rebuild the pictures.
"""
import bmp24
from picture_marks import BLUE, GREEN, RED, YELLOW, inside_rect

BODY = (152, 120, 0)  # the body colour the plan view fills the skid steer with
TRACK = (40, 40, 40)
ARM = (150, 150, 150)
HEAD = (100, 100, 110)
W = H = 160
HEAD_Y = 28  # the middle of the cutting head's bar
ENDS = {"left": 28, "right": 132}


def machine(x, y):
    for left in (30, 110):
        if inside_rect(x, y, left, 60, left + 20, 140):
            return TRACK
    if inside_rect(x, y, 50, 56, 110, 144):
        return BODY
    if inside_rect(x, y, 54, 36, 60, 56) or inside_rect(x, y, 100, 36, 106, 56):
        return ARM
    if inside_rect(x, y, 20, 20, 140, 36):
        return HEAD
    return BLUE


def tracks(x, y):
    # The machine drawn lower: the head from 8 to 20, the arms to 30, the body to 100, the tracks
    # from 34 to 98 (their middle at 66).
    if (x - 80) ** 2 + (y - 8) ** 2 <= 9:
        return RED  # the control point
    if inside_rect(x, y, 79, 8, 81, 66) or inside_rect(x, y, 40, 65, 80, 67):
        return YELLOW  # back to the tracks' middle; across to the left track's centre line
    for left in (30, 110):
        if inside_rect(x, y, left, 34, left + 20, 98):
            return TRACK
    if inside_rect(x, y, 50, 30, 110, 100):
        return BODY
    if inside_rect(x, y, 54, 20, 60, 30) or inside_rect(x, y, 100, 20, 106, 30):
        return ARM
    if inside_rect(x, y, 20, 8, 140, 20):
        return HEAD
    return BLUE


def sensor(marker, side):
    end_x = ENDS[side]

    def pixel(x, y):
        if (x - end_x) ** 2 + (y - HEAD_Y) ** 2 <= 64:
            if marker == "prism":
                return GREEN if abs(x - end_x) <= (y - HEAD_Y + 8) * 0.6 else machine(x, y)
            if marker == "pz" and (x - end_x) ** 2 + (y - HEAD_Y) ** 2 <= 12:
                return YELLOW
            return RED
        return machine(x, y)

    return pixel


bmp24.write("skid_steer_tracks.bmp", W, 104, tracks)
for marker in ("pz", "gps", "prism"):
    for side in ENDS:
        bmp24.write(f"skid_steer_{marker}_{side}.bmp", W, H, sensor(marker, side))
