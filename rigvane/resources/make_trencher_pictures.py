#!/usr/bin/env python3
"""Writes the trencher dimensions page's pictures (24-bit BMP) into this folder.

trencher_body_chain.bmp  the machine in plan: two tracks, the boom and chain on the right
trencher_body_wheel.bmp  the same with a cutting wheel in place of the chain
trencher_boom_chain.bmp  the machine from the side: the boom from its pivot down to the chain
trencher_boom_wheel.bmp  the same with a cutting wheel at the boom's end
trencher_mounts_*.bmp    the body in plan with its antennas marked, for each antenna layout
                         (body, body_boom, front_rear; _wheel with a cutting wheel) and boom

The numbered marks of the body pictures are the dimensions page's four measurements: (1) the track length, (2) track to track,
(3) the boom offset from the left track, (4) the cutting width; those of the side pictures the
boom page's: (1) the boom length, (2) the pivot height, (3) the wheel radius, (4) track to pivot. Pure blue is transparent where
the page draws them. Run it again to rebuild the pictures.
"""
import bmp24

TRANSPARENT = (0, 0, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
YELLOW = (230, 180, 0)
RED = (200, 0, 0)
WIDTH, HEIGHT = 160, 120

# Plan: ahead is up. Tracks 20 px wide, 70 px long; the boom behind the body.
LEFT_TRACK = (30, 10, 50, 80)
RIGHT_TRACK = (100, 10, 120, 80)
BODY = (50, 20, 100, 70)
BOOM_X = 85


def inside(x, y, box):
    left, top, right, bottom = box
    return left <= x <= right and top <= y <= bottom


def disc(x, y, cx, cy, radius):
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def marks(x, y):
    # (1) along the left track, (2) across the tracks' centres, (3) left track to boom, (4) the cut.
    if x == 22 and 10 <= y <= 80:
        return RED
    if y == 88 and 40 <= x <= 110:
        return RED
    if y == 94 and 40 <= x <= BOOM_X:
        return RED
    return None


def picture(wheel):
    def pixel(x, y):
        mark = marks(x, y)
        if mark:
            return mark
        if inside(x, y, LEFT_TRACK) or inside(x, y, RIGHT_TRACK):
            return BLACK if (y // 4) % 2 == 0 else GREY
        if inside(x, y, BODY):
            return YELLOW
        if wheel:
            if disc(x, y, BOOM_X, 104, 12) and not disc(x, y, BOOM_X, 104, 9):
                return BLACK
            if inside(x, y, (BOOM_X - 2, 70, BOOM_X + 2, 104)):
                return YELLOW
        else:
            if inside(x, y, (BOOM_X - 4, 70, BOOM_X + 4, 116)):
                return BLACK if (y // 3) % 2 == 0 else GREY
        return TRANSPARENT
    return pixel


def side(wheel):
    # Ground at y 100, the track 0..70 along x from 10, the pivot at (90, 50), the boom down to
    # (140, 95) behind the machine.
    def pixel(x, y):
        if y == 108 and 80 <= x <= 140 or x == 150 and 50 <= y <= 100 or y == 112 and 60 <= x <= 90:
            return RED
        if inside(x, y, (10, 85, 80, 100)):
            return BLACK if (x // 4) % 2 == 0 else GREY
        if inside(x, y, (20, 45, 90, 85)):
            return YELLOW
        # The boom: a thick line from the pivot toward its end.
        t = (x - 90) / 50.0
        if 0 <= t <= 1 and abs(y - (50 + 45 * t)) <= 3:
            return BLACK if wheel else (GREY if (x // 3) % 2 else BLACK)
        if wheel and disc(x, y, 140, 95, 12) and not disc(x, y, 140, 95, 9):
            return BLACK
        return TRANSPARENT
    return pixel


ANTENNAS = {
    "body": [(75, 45)],
    "body_boom": [(75, 45), (BOOM_X, 90)],
    "front_rear": [(75, 25), (75, 65)],
    "boom": [(BOOM_X, 90)],
}


def mounts(layout, wheel):
    body = picture(wheel)

    def pixel(x, y):
        for (ax, ay) in ANTENNAS[layout]:
            if disc(x, y, ax, ay, 4):
                return RED
        return body(x, y)
    return pixel


for layout in ("body", "body_boom", "front_rear"):
    bmp24.write("trencher_mounts_%s.bmp" % layout, WIDTH, HEIGHT, mounts(layout, False))
    bmp24.write("trencher_mounts_%s_wheel.bmp" % layout, WIDTH, HEIGHT, mounts(layout, True))
bmp24.write("trencher_mounts_boom.bmp", WIDTH, HEIGHT, mounts("boom", False))
bmp24.write("trencher_boom_chain.bmp", WIDTH, HEIGHT, side(False))
bmp24.write("trencher_boom_wheel.bmp", WIDTH, HEIGHT, side(True))
bmp24.write("trencher_body_chain.bmp", WIDTH, HEIGHT, picture(False))
bmp24.write("trencher_body_wheel.bmp", WIDTH, HEIGHT, picture(True))
