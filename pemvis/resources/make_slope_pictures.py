#!/usr/bin/env python3
"""Writes the slope control button's pictures (24-bit BMP) into this folder; white is see-through.

- slope_side.bmp (40 x 38): a blade seen from behind, tilted, over a level line.
- slope_side_locked.bmp (40 x 38): the same with a padlock.
- slope_side_imu.bmp (40 x 38): the same with a small IMU box on the blade.
- slope_side_2d.bmp (53 x 38), slope_side_imu_2d.bmp (53 x 38): the blade with a 2D mark (and
  the IMU box).
- slope_back_grading.bmp (30 x 20): a blade with an arrow pointing back.
Run it again to rebuild them.
"""
from make_pictures import write_bmp

WHITE = (255, 255, 255)
DARK = (40, 40, 40)
YELLOW = (240, 175, 0)
BLUE = (30, 90, 200)
GREY = (110, 110, 110)


def side(width, height, locked=False, imu=False, mark2d=False):
    def pixel(x, y):
        if y == height - 3 and 2 <= x < width - 2:
            return GREY
        # The blade: a parallelogram rising to the right.
        bx = x - 3
        if 0 <= bx < 30:
            top = 20 - bx // 4
            if top <= y < top + 8:
                return YELLOW if top < y < top + 7 and 0 < bx < 29 else DARK
        if imu and 12 <= x < 20 and 8 <= y < 13:
            return BLUE
        if locked and 28 <= x < 38 and 2 <= y < 12:
            if y < 6:
                return DARK if x in (29, 36) or y == 2 else WHITE
            return DARK
        if mark2d and 38 <= x < 51 and 2 <= y < 14:
            return BLUE if (x + y) % 3 else WHITE
        return WHITE
    return pixel


def back_grading(width, height):
    def pixel(x, y):
        if 18 <= x < 22 and 2 <= y < 18:
            return DARK
        if 4 <= x < 18 and abs(y - 10) <= 1:
            return BLUE
        if 2 <= x < 8 and abs(y - 10) <= (8 - x) // 1 and abs(y - 10) <= 5:
            return BLUE
        return WHITE
    return pixel


write_bmp("slope_side.bmp", 40, 38, side(40, 38))
write_bmp("slope_side_locked.bmp", 40, 38, side(40, 38, locked=True))
write_bmp("slope_side_imu.bmp", 40, 38, side(40, 38, imu=True))
write_bmp("slope_side_2d.bmp", 53, 38, side(53, 38, mark2d=True))
write_bmp("slope_side_imu_2d.bmp", 53, 38, side(53, 38, imu=True, mark2d=True))
write_bmp("slope_back_grading.bmp", 30, 20, back_grading(30, 20))
