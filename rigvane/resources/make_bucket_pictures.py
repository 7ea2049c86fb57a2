#!/usr/bin/env python3
"""Writes the excavator bucket wizard's pictures (24-bit BMP) into this folder.

bucket_standard.bmp        a bucket from the side with its width (1) and length (2) marked
bucket_tilting.bmp         a tilting bucket: the tilt pivot offset (3) marked
bucket_rotating.bmp        a tilting/rotating bucket with the rotator above the tilt pivot
bucket_trapezoidal.bmp     a trapezoidal bucket from the front, the side wall angle (3) marked
bucket_clamshell.bmp       a clamshell's two shells hanging from the stick
bucket_wheel.bmp           a grinding wheel with its diameter (3) marked
bucket_rotator.bmp         the rotator between stick and bucket (rotator page)
bucket_vertical.bmp        the plumb line from the pivot pin to the cutting edge (vertical page)
bucket_wheel_vertical.bmp  the plumb line from the pivot pin to the wheel's centre
bucket_base.bmp            the bucket's base held level, the angle pivot-to-base (base page)

Pure blue is transparent where the pages draw them. Run it again to rebuild the pictures.
"""
import math
import bmp24

TRANSPARENT = (0, 0, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
YELLOW = (230, 180, 0)
RED = (200, 0, 0)
WIDTH, HEIGHT = 160, 120


def write(name, pixel):
    bmp24.write(name, WIDTH, HEIGHT, pixel)


def inside(x, y, left, top, right, bottom):
    return left <= x <= right and top <= y <= bottom


def disc(x, y, cx, cy, radius):
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def near_line(x, y, x0, y0, x1, y1, width=1.5):
    dx, dy = x1 - x0, y1 - y0
    length = dx * dx + dy * dy
    t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length)) if length else 0.0
    px, py = x0 + t * dx, y0 + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= width * width


def bucket(extra=()):
    # The stick coming down from the top left, the pivot pin, the bucket's shell below it.
    def pixel(x, y):
        for test, colour in extra:
            if test(x, y):
                return colour
        if disc(x, y, 70, 40, 3):
            return BLACK  # pivot pin
        if near_line(x, y, 20, 5, 70, 40, 3):
            return YELLOW  # stick
        if near_line(x, y, 70, 40, 110, 60, 2) or near_line(x, y, 110, 60, 100, 100, 2) \
                or near_line(x, y, 100, 100, 70, 40, 2):
            return BLACK  # shell outline
        return TRANSPARENT
    return pixel


def marks(*lines):
    return [(lambda x, y, l=l: near_line(x, y, *l, 1), RED) for l in lines]


def front(sloped):
    def pixel(x, y):
        if sloped and near_line(x, y, 40, 30, 55, 100, 2) or near_line(x, y, 120, 30, 105, 100, 2):
            return BLACK
        if not sloped and (near_line(x, y, 40, 30, 40, 100, 2) or near_line(x, y, 120, 30, 120, 100, 2)):
            return BLACK
        if near_line(x, y, 40 if not sloped else 55, 100, 120 if not sloped else 105, 100, 2):
            return BLACK
        if sloped and near_line(x, y, 40, 30, 40, 60, 1):
            return RED  # the side wall's angle from upright
        return TRANSPARENT
    return pixel


def clamshell(x, y):
    if near_line(x, y, 80, 0, 80, 40, 3):
        return YELLOW
    if disc(x, y, 80, 42, 3):
        return BLACK
    if near_line(x, y, 80, 42, 50, 100, 2) or near_line(x, y, 80, 42, 110, 100, 2):
        return BLACK
    return TRANSPARENT


def wheel(plumb):
    def pixel(x, y):
        if plumb and near_line(x, y, 70, 40, 70, 115, 1):
            return RED
        if disc(x, y, 70, 40, 3):
            return BLACK
        if near_line(x, y, 20, 5, 70, 40, 3):
            return YELLOW
        d = math.hypot(x - 70, y - 75)
        if 24 <= d <= 27:
            return GREY
        if not plumb and near_line(x, y, 45, 75, 95, 75, 1):
            return RED  # diameter
        return TRANSPARENT
    return pixel


write("bucket_standard.bmp", bucket(marks((100, 100, 70, 40), (112, 62, 112, 100))))
write("bucket_tilting.bmp", bucket(marks((60, 30, 70, 40)) + [(lambda x, y: disc(x, y, 60, 30, 4), GREY)]))
write("bucket_rotating.bmp", bucket([(lambda x, y: inside(x, y, 52, 20, 66, 32), GREY)] + marks((60, 30, 70, 40))))
write("bucket_trapezoidal.bmp", front(True))
write("bucket_clamshell.bmp", clamshell)
write("bucket_wheel.bmp", wheel(False))
write("bucket_rotator.bmp", bucket([(lambda x, y: inside(x, y, 52, 20, 66, 32), RED)]))
write("bucket_vertical.bmp", bucket(marks((70, 40, 70, 115))))
write("bucket_wheel_vertical.bmp", wheel(True))
write("bucket_base.bmp", bucket(marks((100, 100, 20, 100), (70, 40, 100, 100))))
