#!/usr/bin/env python3
"""Writes the pictures of the two-sided pavers' setup pages (24-bit BMP) into this folder, on the
pure blue ground the pages leave unpainted. Each is a plan view, the machine's front at the top:
the body, its four tracks, the screed behind it, and the parts the page asks about.

paver_tracks.bmp        the body and its four tracks (the track page)
paver_sonic.bmp         the screed with a sonic sensor ahead of each end (the sonic sensor page)
paver_gps_left.bmp      an antenna on the screed's left end       paver_gps_right.bmp   ... right end
paver_prism_left.bmp    a prism on the screed's left end          paver_prism_right.bmp ... right end
paver_pz_left.bmp       a laser-augmented antenna, left end       paver_pz_right.bmp    ... right end

The layouts the options page's configuration picker shows (one per control output's layout):

paver_two_track.bmp     two tracks beside the body, screed behind (13001)
paver_two_track_grey.bmp    the same, grey (13052)
paver_two_track_colour.bmp  the same in the machine's colours (13051)
paver_sensor_arms.bmp   two tracks with a sensor arm ahead of each (13009)
paver_four_front.bmp    four tracks, the control point at the front (13054)
paver_four_grey.bmp     four tracks, grey (13056)
paver_mill.bmp          four tracks, the cutting drum under the body (13244)
paver_roller.bmp        the finishing roller on its frame (13341)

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


GREY_BODY = (170, 170, 170)
GREY_TRACK = (110, 110, 110)
COLOUR_BODY = (230, 170, 20)
DRUM = (60, 60, 160)


def layout(four=False, body=BODY, track=TRACK, screed=True, front_mark=False, arms=False, drum=False):
    def pixel(x, y):
        if front_mark and (x - 80) ** 2 + (y - 14) ** 2 <= 36:
            return RED
        if arms:
            for sx in (36, 124):
                if inside_rect(x, y, sx - 2, 6, sx + 2, 24) or (x - sx) ** 2 + (y - 6) ** 2 <= 16:
                    return YELLOW
        tracks = ((40, 20), (104, 20), (40, 72), (104, 72)) if four else ((36, 34), (108, 34))
        height = 30 if four else 56
        for left, top in tracks:
            if inside_rect(x, y, left, top, left + 16, top + height):
                return track
        if drum and inside_rect(x, y, 56, 56, 104, 68):
            return DRUM
        if inside_rect(x, y, 52, 24, 108, 100):
            return body
        if screed and inside_rect(x, y, 20, 104, 140, 120):
            return SCREED
        return BLUE
    return pixel


def roller(x, y):
    if inside_rect(x, y, 16, 70, 144, 90):
        return TRACK
    if inside_rect(x, y, 10, 40, 20, 120) or inside_rect(x, y, 140, 40, 150, 120):
        return BODY
    if inside_rect(x, y, 20, 50, 140, 58):
        return SCREED
    return BLUE


bmp24.write("paver_two_track.bmp", W, H, layout())
bmp24.write("paver_two_track_colour.bmp", W, H, layout(body=COLOUR_BODY))
bmp24.write("paver_two_track_grey.bmp", W, H, layout(body=GREY_BODY, track=GREY_TRACK))
bmp24.write("paver_sensor_arms.bmp", W, H, layout(arms=True))
bmp24.write("paver_four_front.bmp", W, H, layout(four=True, front_mark=True))
bmp24.write("paver_four_grey.bmp", W, H, layout(four=True, body=GREY_BODY, track=GREY_TRACK))
bmp24.write("paver_mill.bmp", W, H, layout(four=True, screed=False, drum=True))
bmp24.write("paver_roller.bmp", W, H, roller)
