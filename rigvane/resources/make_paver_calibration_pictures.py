#!/usr/bin/env python3
"""Writes the pictures of the asphalt paver's calibration pages for the Navitronic family's
controllers (24-bit BMP) into this folder, on the pure blue ground the pages leave unpainted.

Each is a plan view, the machine's front at the top: the two tracks beside the body, the steering
sensor's arm ahead of each track (yellow, as on the options page's picture of these controllers),
the screed behind the body, and, ringed in black, the sensor the page measures at one end of the
screed:

asphalt_nav_gps_left.bmp     a receiver (red disc), left end        asphalt_nav_gps_right.bmp    ... right
asphalt_nav_prism_left.bmp   a prism (green triangle), left end     asphalt_nav_prism_right.bmp  ... right
asphalt_nav_pz_left.bmp      a laser-augmented receiver (red disc,  asphalt_nav_pz_right.bmp     ... right
                             yellow heart), left end

Run it again to rebuild the pictures.
"""
import bmp24
from picture_marks import BLUE, YELLOW, inside_rect, ringed_sensor

BODY = (150, 150, 150)
TRACK = (40, 40, 40)
SCREED = (90, 70, 50)
W = H = 160
SENSOR_Y = 126
SYMBOLS = {"gps": "receiver", "prism": "prism", "pz": "laser"}


def navitronic_paver(kind, side):
    symbol = ringed_sensor(SYMBOLS[kind], 22 if side == "left" else 138, SENSOR_Y)

    def pixel(x, y):
        drawn = symbol(x, y)
        if drawn:
            return drawn
        for arm_x in (44, 116):  # the steering sensors' arms reach ahead of the tracks
            if inside_rect(x, y, arm_x - 2, 12, arm_x + 2, 30) or (x - arm_x) ** 2 + (y - 10) ** 2 <= 16:
                return YELLOW
        for left in (36, 108):
            if inside_rect(x, y, left, 30, left + 16, 96):
                return TRACK
        if inside_rect(x, y, 52, 24, 108, 104):
            return BODY
        if inside_rect(x, y, 12, 116, 148, 136):
            return SCREED
        return BLUE
    return pixel


for kind in ("gps", "prism", "pz"):
    for side in ("left", "right"):
        bmp24.write(f"asphalt_nav_{kind}_{side}.bmp", W, H, navitronic_paver(kind, side))
