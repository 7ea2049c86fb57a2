#!/usr/bin/env python3
"""Writes the excavator antenna pages' pictures (24-bit BMP) into this folder.

excavator_plan_dual.bmp      the body in plan with two antennas on the cab roof (mounts, dual)
excavator_plan_single.bmp    the body in plan with one antenna (mounts, single antenna)
excavator_plan_prism.bmp     the body in plan with a prism on its mast (mounts, total station)
excavator_side_dual.bmp      the machine from the side with two antenna masts (heights, dual)
excavator_side_single.bmp    the machine from the side with one antenna mast (heights)
excavator_side_prism.bmp     the machine from the side with a prism mast (heights, total station)
excavator_boom.bmp           the machine from the side, its boom marked (frame/sensors)
excavator_boom_secondary.bmp the same with the secondary boom section marked (frame/sensors)
excavator_dogbone.bmp        the stick's end with the bucket linkage's four links (hitch)
excavator_bucket_icon.bmp    a bucket with its teeth, 32 x 32 (the observation dialog's picture)

Pure blue is transparent where the pages draw them. Run it again to rebuild the pictures.
"""
import bmp24

TRANSPARENT = (0, 0, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
YELLOW = (230, 180, 0)
RED = (200, 0, 0)
WIDTH, HEIGHT = 160, 120


def write(name, pixel, WIDTH=WIDTH, HEIGHT=HEIGHT):
    bmp24.write(name, WIDTH, HEIGHT, pixel)


def inside(x, y, left, top, right, bottom):
    return left <= x <= right and top <= y <= bottom


def disc(x, y, cx, cy, radius):
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def plan(marks):
    # Tracks left and right, the turning body, the boom ahead (up), the marks on the cab.
    def pixel(x, y):
        for cx, cy, colour in marks:
            if disc(x, y, cx, cy, 5):
                return colour
        if inside(x, y, 74, 8, 86, 40):
            return YELLOW  # boom
        if inside(x, y, 50, 40, 110, 100):
            return BLACK if x in (50, 110) or y in (40, 100) else YELLOW  # body
        if inside(x, y, 35, 30, 45, 110) or inside(x, y, 115, 30, 125, 110):
            return GREY  # tracks
        if disc(x, y, 80, 70, 2):
            return BLACK  # centre of rotation
        return TRANSPARENT
    return pixel


def side(masts):
    # Tracks at the bottom, the body on them, the boom rising to the left, masts on the cab.
    def pixel(x, y):
        for mx, colour in masts:
            if inside(x, y, mx - 1, 20, mx + 1, 60):
                return BLACK
            if disc(x, y, mx, 18, 5):
                return colour
        if inside(x, y, 30, 95, 130, 110):
            return GREY  # tracks
        if inside(x, y, 60, 60, 130, 94):
            return YELLOW  # body
        for t in range(0, 60):
            bx, by = 62 - t * 0.7, 78 - t * 0.9
            if disc(x, y, bx, by, 3):
                return YELLOW  # boom
        if disc(x, y, 62, 78, 3):
            return BLACK  # boom pivot
        return TRANSPARENT
    return pixel


def boom(secondary):
    # The side view without masts; the boom's first section, and the second one when present, red.
    base = side([])

    def pixel(x, y):
        for t in range(0, 60):
            bx, by = 62 - t * 0.7, 78 - t * 0.9
            if disc(x, y, bx, by, 3):
                return RED if t < 30 or secondary else YELLOW
        return base(x, y)
    return pixel


def dogbone(x, y):
    # The stick coming down from the top left, the bucket pivot and the four links around it.
    corners = [(80, 60), (110, 50), (125, 80), (95, 90)]
    for i in range(4):
        (x0, y0), (x1, y1) = corners[i], corners[(i + 1) % 4]
        for t in range(0, 41):
            px, py = x0 + (x1 - x0) * t / 40.0, y0 + (y1 - y0) * t / 40.0
            if disc(x, y, px, py, 1.5):
                return RED
    for t in range(0, 61):
        px, py = 20 + t, 10 + t * 0.8
        if disc(x, y, px, py, 4):
            return YELLOW
    if disc(x, y, 95, 90, 3):
        return BLACK
    return TRANSPARENT


def bucket_icon(x, y):
    # A rounded shell opening to the left with three teeth at its lip.
    shell = 10 ** 2 <= (x - 18) ** 2 + (y - 14) ** 2 <= 13 ** 2 and x >= 10
    teeth = x in (5, 6, 7) and y in (4, 5, 12, 13, 20, 21)
    return YELLOW if shell else BLACK if teeth else TRANSPARENT


def main():
    write("excavator_plan_dual.bmp", plan([(65, 75, RED), (95, 75, RED)]))
    write("excavator_plan_single.bmp", plan([(95, 75, RED)]))
    write("excavator_plan_prism.bmp", plan([(95, 75, GREY)]))
    write("excavator_side_dual.bmp", side([(85, RED), (115, RED)]))
    write("excavator_side_single.bmp", side([(115, RED)]))
    write("excavator_side_prism.bmp", side([(115, GREY)]))
    write("excavator_boom.bmp", boom(False))
    write("excavator_boom_secondary.bmp", boom(True))
    write("excavator_dogbone.bmp", dogbone)
    write("excavator_bucket_icon.bmp", bucket_icon, 32, 32)


if __name__ == "__main__":
    main()
