#!/usr/bin/env python3
"""Writes the pictures of the curber's options and mold pages (24-bit BMP) into this folder, on
the pure blue ground the pages leave unpainted.

The configurations the options page steps through are plan views, the machine's front at the top:
the body, its three tracks (two on the left, one on the right) or four (one at each corner), and
the mold, brown, on the body's left side, in its middle (under the body's front) or on its right
side. The controllers' families differ by the body's colour.

curber_<family>_<side>_<tracks>.bmp   family: vara (also the G+ and VAra J1939), wirtgen, power
                                       (Power Curber), miller (also EasiPour); side: left, mid,
                                       right; tracks: 3 or 4 (the configurations the controllers
                                       offer; the Power Curber 7700's is the pavers' four-track one)
curber_mold.bmp                        the mold in section with the four dimensions the entry
                                       dialog asks for, numbered by colour: below (1) red, left (2)
                                       green, ahead (3) yellow, length (4) white
curber_mold_<profile>.bmp              the same for the molds of the other machines on the left:
                                       slanted (a mountable curb: the four-track and formless
                                       machines), plain (a curb without gutter: the Power Curber),
                                       tall (a gutter before a high curb: the Wirtgen machines)

The receiver pages show the configuration their layout follows with the sensor they ask about,
ringed in black: on the mold (its receiver page) or on the body beside the hydraulic leg (the
body's page), the side away from a side-mounted mold.

curber_<config>_mold_station.bmp       a prism (green triangle) on the mold
curber_<config>_mold_receiver.bmp      a receiver (red disc) on the mold
curber_<config>_body_receiver.bmp      a receiver on the body
curber_<config>_body_local.bmp         the body's local sensor, a laser-augmented receiver or a
                                       prism (red disc, yellow heart) on the body
   <config>: <family>_<side>_<tracks> as above, with "generic" for the four-track configurations
   the VAra family and the Miller formless share.

Run it again to rebuild the pictures.
"""
import bmp24
from picture_marks import ringed_sensor

BLUE = (0, 0, 255)
TRACK = (40, 40, 40)
MOLD = (120, 80, 40)
RED = (220, 30, 30)
GREEN = (20, 160, 40)
YELLOW = (240, 200, 0)
WHITE = (250, 250, 250)
BODIES = {
    "vara": (150, 150, 150),
    "wirtgen": (200, 170, 60),
    "power": (200, 80, 60),
    "miller": (80, 130, 190),
}
W = H = 160


def inside_rect(x, y, left, top, right, bottom):
    return left <= x < right and top <= y < bottom


MOLD_RECTS = {"left": (4, 40, 30, 80), "mid": (60, 4, 100, 18), "right": (130, 40, 156, 80)}
# Where a sensor stands on the mold and on the body, by the mold's side.
MOLD_SPOT = {"left": (17, 60), "mid": (80, 11), "right": (143, 60)}
BODY_SPOT = {"left": (92, 80), "mid": (80, 112), "right": (68, 80)}
def configuration(body, side, tracks, sensor=None):
    three = ((36, 18), (36, 102), (108, 60))
    four = ((36, 18), (108, 18), (36, 102), (108, 102))
    mold = MOLD_RECTS[side]
    symbol = None
    if sensor:
        place, kind = sensor
        symbol = ringed_sensor(kind, *(MOLD_SPOT if place == "mold" else BODY_SPOT)[side])

    def pixel(x, y):
        if symbol:
            drawn = symbol(x, y)
            if drawn:
                return drawn
        if inside_rect(x, y, *mold):
            return MOLD
        for left, top in four if tracks == 4 else three:
            if inside_rect(x, y, left, top, left + 16, top + 40):
                return TRACK
        if inside_rect(x, y, 52, 24, 108, 136):
            return body
        return BLUE

    return pixel


def mold_profile(profile, x, y):
    """The mold's section: a curb on the right of a gutter, its control point at the gutter's edge."""
    if profile == "slanted":  # the curb's face leans back over the gutter
        return inside_rect(x, y, 20, 100, 100, 116) or (inside_rect(x, y, 88, 60, 130, 116) and x - 88 >= (100 - y) * 0.3)
    if profile == "plain":  # no gutter: the curb alone
        return inside_rect(x, y, 70, 60, 130, 116)
    if profile == "tall":  # a shallow gutter before a high curb
        return inside_rect(x, y, 20, 106, 100, 116) or inside_rect(x, y, 100, 60, 130, 116)
    return inside_rect(x, y, 20, 100, 100, 116) or inside_rect(x, y, 100, 60, 130, 116)


def mold_section(x, y, profile=None):
    if mold_profile(profile, x, y):
        return MOLD
    if inside_rect(x, y, 16, 60, 18, 100):
        return RED  # below (1)
    if inside_rect(x, y, 18, 58, 100, 60):
        return GREEN  # left (2)
    if inside_rect(x, y, 132, 60, 134, 116):
        return YELLOW  # ahead (3)
    if inside_rect(x, y, 20, 124, 130, 126):
        return WHITE  # length (4)
    return BLUE


CONFIGURATIONS = (
    ("vara", "left", 3), ("vara", "right", 3), ("vara", "left", 4), ("vara", "mid", 4), ("vara", "right", 4),
    ("wirtgen", "left", 4), ("wirtgen", "mid", 4), ("wirtgen", "right", 4),
    ("power", "left", 3), ("power", "right", 3),
    ("miller", "left", 4), ("miller", "right", 4),
)
for family, side, tracks in CONFIGURATIONS:
    bmp24.write(f"curber_{family}_{side}_{tracks}.bmp", W, H, configuration(BODIES[family], side, tracks))
bmp24.write("curber_mold.bmp", W, H, mold_section)
for profile in ("slanted", "plain", "tall"):
    bmp24.write(f"curber_mold_{profile}.bmp", W, H, lambda x, y, p=profile: mold_section(x, y, p))

# The receiver pages' configurations: the four-track ones of the VAra family and the Miller
# formless share one grey body.
RECEIVER_CONFIGURATIONS = (
    ("vara", "left", 3), ("vara", "right", 3), ("generic", "mid", 4), ("generic", "left", 4),
    ("generic", "right", 4), ("wirtgen", "left", 4), ("wirtgen", "mid", 4), ("wirtgen", "right", 4),
    ("power", "left", 3), ("power", "right", 3),
)
# (place, file name's word, symbol): the body's local sensor is drawn as a laser-augmented receiver.
SENSORS = (("mold", "station", "prism"), ("mold", "receiver", "receiver"), ("body", "receiver", "receiver"),
           ("body", "local", "laser"))
for family, side, tracks in RECEIVER_CONFIGURATIONS:
    body = BODIES["vara" if family == "generic" else family]
    for place, word, kind in SENSORS:
        bmp24.write(f"curber_{family}_{side}_{tracks}_{place}_{word}.bmp", W, H,
                    configuration(body, side, tracks, (place, kind)))
