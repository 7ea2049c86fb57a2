#!/usr/bin/env python3
"""Writes the snow groomer's pictures (24-bit BMP) into this folder.

snow_groomer_right_antenna.bmp  the right antenna page (160 x 120): above, the groomer from the
                                side (ahead to the right), the antenna on the cab roof, with the
                                marks (1) antenna height above the ground, (3) antenna ahead of
                                the body's rear and (5) antenna to the blade's front; below, the
                                groomer in plan (ahead to the right, its right side down) with
                                (2) antenna right of the centre line and (4) the body's width
snow_groomer_left_antenna.bmp   the left antenna page (160 x 120): the groomer in plan with both
                                antennas, the left one red (the page's), the right one grey, and
                                the marks (2) left antenna left of the centre line and (3) ahead
                                of the body's rear
snow_groomer_output_on.bmp      the data output button while the output sends: a mast with its
                                waves (48 x 48)
snow_groomer_output_off.bmp     the same mast greyed and struck through, no waves
snow_groomer_anchor_on.bmp      the anchor button while anchored: the anchor with its cable taut
snow_groomer_anchor_off.bmp     the anchor greyed and struck through, no cable
snow_groomer_height_body.bmp    the snow height button with the height taken at the body: the
                                groomer over the snow line, the red height arrow at the body
snow_groomer_height_blade.bmp   the same with the arrow at the blade
snow_groomer_menu.bmp           the groomer's menu icon (32 x 32): the groomer from the side

Pure blue is transparent where the pages draw their pictures; the buttons and the menu leave out
olive (128, 128, 0), the key colour of button faces and menu bitmaps, so that is their ground. The
tests read the pixels named in the comments below. Run it again to rebuild the pictures.
"""
import bmp24

TRANSPARENT = (0, 0, 255)
OLIVE = (128, 128, 0)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (190, 190, 190)
DARK = (64, 64, 64)
ORANGE = (230, 110, 0)
GLASS = (150, 200, 230)
RED = (220, 0, 0)
GREEN = (0, 160, 0)
MARK = (0, 140, 0)

# Digits of the numbered marks, 3 x 5 cells drawn 2 pixels a cell.
DIGITS = {
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "011", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"],
}


def inside(x, y, box):
    left, top, right, bottom = box
    return left <= x <= right and top <= y <= bottom


def disc(x, y, cx, cy, radius):
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def ring(x, y, cx, cy, inner, outer):
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    return inner * inner <= d2 <= outer * outer


def marks_at(x, y, marks):
    """True where one of the digits (number, left, top) has ink."""
    for number, left, top in marks:
        col, row = (x - left) // 2, (y - top) // 2
        if x >= left and y >= top and col < 3 and row < 5 and DIGITS[number][row][col] == "1":
            return True
    return False


# ---- The antenna pages ----
# Side view (top half): the ground at y 56, tracks x 30..100, the body x 36..100 up to y 32, the
# cab x 50..78 up to y 16, the antenna head at (64, 6) on its mast, the boom from the body's front
# to the blade x 128..134.
SIDE_GROUND = 56
SIDE_ANTENNA = (64, 6)
BODY_REAR = 36
BLADE_FRONT = 134


def side_groomer(x, y):
    if disc(x, y, *SIDE_ANTENNA, 3):
        return RED
    if x == SIDE_ANTENNA[0] and SIDE_ANTENNA[1] < y < 16:
        return BLACK
    if inside(x, y, (30, 46, 100, SIDE_GROUND)):
        return DARK
    if inside(x, y, (54, 19, 74, 27)):
        return GLASS
    if inside(x, y, (50, 16, 78, 32)) or inside(x, y, (BODY_REAR, 32, 100, 46)):
        return ORANGE
    if 100 <= x <= 128 and abs(y - (38 + (x - 100) * 0.25)) <= 1:
        return BLACK
    if inside(x, y, (128, 30, BLADE_FRONT, SIDE_GROUND)):
        return GREY
    if y == SIDE_GROUND + 1 and 20 <= x <= 150:
        return BLACK
    return None


# Plan view: the centre line at y `centre`, the body x 36..100 and `half` either side of it, the
# tracks along its sides, the cab, the boom and the blade across the front wider than the body.
def plan_groomer(x, y, centre, half, antennas):
    for (ax, ay, colour) in antennas:
        if disc(x, y, ax, ay, 3):
            return colour
    if inside(x, y, (30, centre - half, 100, centre - half + 6)) or inside(
            x, y, (30, centre + half - 6, 100, centre + half)):
        return DARK
    if inside(x, y, (54, centre - 8, 74, centre + 8)):
        return GLASS
    if inside(x, y, (BODY_REAR, centre - half + 7, 100, centre + half - 7)):
        return ORANGE
    if inside(x, y, (100, centre - 2, 128, centre + 2)):
        return BLACK
    if inside(x, y, (128, centre - half - 4, BLADE_FRONT, centre + half + 4)):
        return GREY
    return None


# The right antenna page's plan: centre line y 90, half width 22, the antenna at (64, 106).
RIGHT_PLAN_CENTRE = 90
RIGHT_PLAN_ANTENNA = (64, 106)


def right_antenna_page(x, y):
    # (1) height: x 60 from the antenna head to the ground, its digit left of it.
    if x == 60 and SIDE_ANTENNA[1] <= y <= SIDE_GROUND:
        return MARK
    # (3) antenna ahead of the body's rear: y 2 from the rear to the antenna.
    if y == 2 and BODY_REAR <= x <= SIDE_ANTENNA[0]:
        return MARK
    # (5) antenna to the blade's front: y 10 from the antenna to the blade's front.
    if y == 10 and SIDE_ANTENNA[0] + 4 <= x <= BLADE_FRONT:
        return MARK
    # (2) right of the centre line: x 58 from the centre line down to the antenna.
    if x == 58 and RIGHT_PLAN_CENTRE <= y <= RIGHT_PLAN_ANTENNA[1]:
        return MARK
    # (4) width: x 24 across the body.
    if x == 24 and RIGHT_PLAN_CENTRE - 22 <= y <= RIGHT_PLAN_CENTRE + 22:
        return MARK
    if marks_at(x, y, [("1", 52, 30), ("3", 26, 0), ("5", 140, 6), ("2", 50, 94), ("4", 16, 86)]):
        return MARK
    colour = side_groomer(x, y)
    if colour is None:
        colour = plan_groomer(x, y, RIGHT_PLAN_CENTRE, 22, [(*RIGHT_PLAN_ANTENNA, RED)])
    return colour or TRANSPARENT


# The left antenna page's plan: centre line y 60, half width 34, the left antenna at (64, 34)
# (the page's, red) and the right one at (64, 86) (grey).
LEFT_PLAN_CENTRE = 60
LEFT_PLAN_ANTENNA = (64, 34)


def left_antenna_page(x, y):
    # (2) left of the centre line: x 58 from the left antenna down to the centre line.
    if x == 58 and LEFT_PLAN_ANTENNA[1] <= y <= LEFT_PLAN_CENTRE:
        return MARK
    # (3) ahead of the body's rear: y 14 from the rear to the left antenna.
    if y == 14 and BODY_REAR <= x <= LEFT_PLAN_ANTENNA[0]:
        return MARK
    if marks_at(x, y, [("2", 50, 40), ("3", 26, 10)]):
        return MARK
    colour = plan_groomer(x, y, LEFT_PLAN_CENTRE, 34, [(*LEFT_PLAN_ANTENNA, RED), (64, 86, LIGHT)])
    return colour or TRANSPARENT


# ---- The shortcut buttons (48 x 48) ----
BUTTON = 48


def strike(x, y):
    # The diagonal from the top left to the bottom right, 3 px thick.
    return 6 <= x <= 42 and abs(x - y) <= 1


def mast(x, y, colour):
    # The mast x 23..24 from the top y 14 to its foot y 40 on a base y 40..42.
    if 23 <= x <= 24 and 14 <= y <= 40:
        return colour
    if inside(x, y, (16, 40, 31, 42)):
        return colour
    return None


def waves(x, y):
    # Two arcs either side of the mast's top (24, 14), only where they lie more across than up.
    if abs(x - 24) <= abs(y - 14):
        return False
    return ring(x, y, 24, 14, 7, 8) or ring(x, y, 24, 14, 13, 14)


def output_on(x, y):
    if waves(x, y):
        return GREEN
    return mast(x, y, BLACK) or OLIVE


def output_off(x, y):
    if strike(x, y):
        return RED
    return mast(x, y, GREY) or OLIVE


def anchor(x, y, colour):
    # The ring at (24, 8), the shank x 23..24 y 12..38, the stock y 16..17 x 16..32, the arms an
    # arc under the shank with their points up at the ends.
    if ring(x, y, 24, 8, 2, 4):
        return colour
    if 23 <= x <= 24 and 12 <= y <= 38:
        return colour
    if 16 <= x <= 32 and 16 <= y <= 17:
        return colour
    if y >= 28 and ring(x, y, 24, 26, 12, 14):
        return colour
    return None


def anchor_on(x, y):
    # The cable taut from the ring up to the top right corner.
    if 28 <= x <= 46 and abs(y - (6 - (x - 28) * 5 / 18)) <= 1:
        return GREEN
    return anchor(x, y, BLACK) or OLIVE


def anchor_off(x, y):
    if strike(x, y):
        return RED
    return anchor(x, y, GREY) or OLIVE


# The small groomer: the snow line at y 38, tracks x 6..28, body x 8..28 up to y 22, the blade
# x 38..42; the height arrow x 17..18 (body) or x 39..40 (blade) from y 8 to the snow line.
def small_groomer(x, y):
    if y == 38:
        return WHITE
    if inside(x, y, (6, 32, 28, 37)):
        return DARK
    if inside(x, y, (8, 22, 28, 31)) or inside(x, y, (12, 14, 22, 22)):
        return ORANGE
    if inside(x, y, (29, 26, 37, 27)):
        return BLACK
    if inside(x, y, (38, 20, 42, 37)):
        return GREY
    return None


def height_arrow(x, y, at):
    if at <= x <= at + 1 and 8 <= y <= 37:
        return True
    # Heads at both ends.
    return (8 <= y <= 12 and abs(x - at - 0.5) <= y - 8) or (33 <= y <= 37 and abs(x - at - 0.5) <= 37 - y)


def height_at(at):
    def pixel(x, y):
        if height_arrow(x, y, at):
            return RED
        return small_groomer(x, y) or OLIVE
    return pixel


# ---- The menu icon (32 x 32) ----
def menu_icon(x, y):
    if inside(x, y, (3, 22, 20, 27)):
        return DARK
    if inside(x, y, (9, 9, 16, 14)):
        return GLASS
    if inside(x, y, (7, 7, 18, 15)) or inside(x, y, (4, 15, 20, 21)):
        return ORANGE
    if inside(x, y, (21, 18, 25, 19)):
        return BLACK
    if inside(x, y, (26, 12, 28, 27)):
        return GREY
    if y == 28 and 1 <= x <= 30:
        return BLACK
    return OLIVE


def main():
    bmp24.write("snow_groomer_right_antenna.bmp", 160, 120, right_antenna_page)
    bmp24.write("snow_groomer_left_antenna.bmp", 160, 120, left_antenna_page)
    bmp24.write("snow_groomer_output_on.bmp", BUTTON, BUTTON, output_on)
    bmp24.write("snow_groomer_output_off.bmp", BUTTON, BUTTON, output_off)
    bmp24.write("snow_groomer_anchor_on.bmp", BUTTON, BUTTON, anchor_on)
    bmp24.write("snow_groomer_anchor_off.bmp", BUTTON, BUTTON, anchor_off)
    bmp24.write("snow_groomer_height_body.bmp", BUTTON, BUTTON, height_at(17))
    bmp24.write("snow_groomer_height_blade.bmp", BUTTON, BUTTON, height_at(39))
    bmp24.write("snow_groomer_menu.bmp", 32, 32, menu_icon)


if __name__ == "__main__":
    main()
