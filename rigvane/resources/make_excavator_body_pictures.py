#!/usr/bin/env python3
"""Writes the excavator body pages' pictures (24-bit BMP) into this folder, with the drawing
helpers of make_excavator_pictures.py:

excavator_body_plan.bmp     the body in plan, the boom pivot marked (body plan page)
excavator_body_profile.bmp  the machine from the side, the boom pivot marked (body profile page)

Pure blue is transparent where the pages draw them. Run it again to rebuild the pictures.
"""
import make_excavator_pictures as pictures


def plan_with_pivot(x, y):
    if pictures.disc(x, y, 80, 40, 4):
        return pictures.RED  # boom pivot
    return pictures.plan([])(x, y)


def profile_with_pivot(x, y):
    if pictures.disc(x, y, 62, 78, 4):
        return pictures.RED  # boom pivot
    return pictures.side([])(x, y)


def main():
    pictures.write("excavator_body_plan.bmp", plan_with_pivot)
    pictures.write("excavator_body_profile.bmp", profile_with_pivot)


if __name__ == "__main__":
    main()
