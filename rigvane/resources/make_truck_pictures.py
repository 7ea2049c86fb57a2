#!/usr/bin/env python3
"""Writes the haul trucks' pictures (24-bit BMP) into this folder.

lighttruck_dimensions.bmp  the light truck's dimensions page: the truck from the side and in plan,
                           the antenna on the cab roof; the marks (1) bumper below the antenna,
                           (2) bumper right of it, (3) bumper ahead of it, (4) width, (5) height,
                           (6) length
lighttruck_reference.bmp   the light truck's reference-point page: the same truck with the
                           reference point marked on the ground; (1) point below the antenna,
                           (2) right of it, (3) ahead of it
dumptruck_loaded.bmp       the haul count page's truck with a heaped load
dumptruck_empty.bmp        the same truck with its bed empty
haul_hidden.bmp            the haul list's image of a haul whose track is not drawn (a hollow square)
haul_shown.bmp             the haul list's image of a drawn haul (a filled square with a tick)

Pure blue is transparent where the light truck's pages draw their pictures, olive where the haul
count page draws the dump truck; the two list images are masked with black, so their ground is
black. Run it again to rebuild the pictures.
"""
import bmp24

TRANSPARENT = (0, 0, 255)
OLIVE = (128, 128, 0)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
DARK = (50, 50, 50)
BODY = (200, 0, 0)
GLASS = (150, 200, 230)
RED = (220, 0, 0)
MARK = (0, 140, 0)
YELLOW = (230, 180, 0)
EARTH = (140, 100, 50)

# Digits of the numbered marks, 3 x 5 cells drawn 2 pixels a cell.
DIGITS = {
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "011", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"],
}


def inside(x, y, box):
    left, top, right, bottom = box
    return left <= x <= right and top <= y <= bottom


def disc(x, y, cx, cy, radius):
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def digit(x, y, number, left, top):
    """True where the digit `number` with its top-left corner at (left, top) has ink."""
    col, row = (x - left) // 2, (y - top) // 2
    if 0 <= col < 3 and 0 <= row < 5 and x >= left and y >= top:
        return DIGITS[number][row][col] == "1"
    return False


def marks_at(x, y, marks):
    for number, left, top in marks:
        if digit(x, y, number, left, top):
            return True
    return False


# The side view: ahead is to the right, the ground at y 100, the cab from x 70 to 110 with the
# antenna on its roof at x 88, the bonnet to the bumper at x 130, the bed from x 20 to 68.
GROUND = 100
ANTENNA = (88, 42)
BUMPER_X = 130


def side_truck(x, y):
    if disc(x, y, 40, 92, 8) or disc(x, y, 112, 92, 8):
        return DARK
    if inside(x, y, (74, 50, 106, 64)) and x - 74 > (64 - y) * 0.2:
        return GLASS
    if inside(x, y, (70, 46, 110, 88)) or inside(x, y, (110, 66, BUMPER_X, 88)):
        return BODY
    if inside(x, y, (20, 64, 68, 88)):
        return BODY if y > 66 or x in (20, 68) else TRANSPARENT
    if inside(x, y, (ANTENNA[0] - 1, ANTENNA[1], ANTENNA[0] + 1, 46)) or disc(x, y, ANTENNA[0], ANTENNA[1], 3):
        return BLACK
    return None


# The plan view: ahead is up, the truck from y 20 (front) to y 116 (rear), x 170 to 206.
PLAN = (170, 20, 206, 116)
PLAN_ANTENNA = (190, 54)


def plan_truck(x, y):
    left, top, right, bottom = PLAN
    if disc(x, y, PLAN_ANTENNA[0], PLAN_ANTENNA[1], 3):
        return BLACK
    if inside(x, y, (left + 4, top + 14, right - 4, top + 26)):
        return GLASS
    if inside(x, y, (left + 3, top + 56, right - 3, bottom - 3)):
        return GREY if (x + y) % 6 else BODY
    if inside(x, y, PLAN):
        return BODY
    return None


def dimensions(x, y):
    marks = [("1", 134, 56), ("2", 208, 8), ("3", 150, 36), ("4", 184, 124), ("5", 2, 60), ("6", 220, 64)]
    if marks_at(x, y, marks):
        return MARK
    # (1) from the antenna's height down to the ground at the bumper.
    if x == BUMPER_X + 2 and ANTENNA[1] <= y <= GROUND:
        return MARK
    # (2) the antenna to the plan's right side, above the truck; (3) the antenna to the front.
    if y == 14 and PLAN_ANTENNA[0] <= x <= PLAN[2]:
        return MARK
    if x == 160 and PLAN[1] <= y <= PLAN_ANTENNA[1]:
        return MARK
    # (4) across the plan below it; (5) the truck's height beside the bed; (6) along the plan.
    if y == 120 and PLAN[0] <= x <= PLAN[2]:
        return MARK
    if x == 10 and 46 <= y <= GROUND:
        return MARK
    if x == 214 and PLAN[1] <= y <= PLAN[3]:
        return MARK
    drawn = side_truck(x, y) or plan_truck(x, y)
    if drawn:
        return drawn
    if y == GROUND and x < 150:
        return EARTH
    return TRANSPARENT


# The reference point on the ground behind the cab in the side view and right of the centre in plan.
REFERENCE_X = 60
PLAN_REFERENCE = (200, 80)


def reference(x, y):
    marks = [("1", 48, 66), ("2", 208, 88), ("3", 162, 64)]
    if marks_at(x, y, marks):
        return MARK
    # The reference point: a cross on the ground and in plan.
    for cx, cy in ((REFERENCE_X, GROUND), PLAN_REFERENCE):
        if (abs(x - cx) <= 4 and abs(y - cy) <= 1) or (abs(y - cy) <= 4 and abs(x - cx) <= 1):
            return RED
    # (1) the antenna's height down to the point; (2) the antenna to the point across in plan;
    # (3) the point to the antenna along the plan.
    if x == REFERENCE_X and ANTENNA[1] <= y < GROUND - 4 and y % 3 != 0:
        return MARK
    if y == ANTENNA[1] and REFERENCE_X <= x <= ANTENNA[0] and x % 3 != 0:
        return MARK
    if y == 86 and PLAN_ANTENNA[0] <= x <= PLAN_REFERENCE[0]:
        return MARK
    if x == 160 and PLAN_ANTENNA[1] <= y <= PLAN_REFERENCE[1]:
        return MARK
    drawn = side_truck(x, y) or plan_truck(x, y)
    if drawn:
        return drawn
    if y == GROUND and x < 150:
        return EARTH
    return TRANSPARENT


# The dump truck from the side, 120 x 80 on olive: ahead is to the right, the cab over the front axle.
def dump_truck(loaded):
    def pixel(x, y):
        if disc(x, y, 28, 64, 10) or disc(x, y, 92, 64, 10):
            return DARK if not disc(x, y, 28, 64, 4) and not disc(x, y, 92, 64, 4) else GREY
        if inside(x, y, (88, 26, 108, 40)):
            return GLASS
        if inside(x, y, (84, 22, 112, 56)):
            return YELLOW
        # The bed: a tray sloping up to the rear, with the load heaped above its rim.
        if inside(x, y, (6, 30, 80, 56)) and y >= 30 + (x - 6) * 0.05:
            return YELLOW if y > 34 or x in range(6, 10) or x in range(76, 81) else OLIVE
        if loaded and 10 <= x <= 76 and y < 34 and y >= 34 - 14 * (1 - ((x - 43) / 33.0) ** 2):
            return EARTH
        if y == 75:
            return GREY
        return OLIVE
    return pixel


def hidden(x, y):
    if inside(x, y, (3, 3, 16, 16)) and not inside(x, y, (5, 5, 14, 14)):
        return GREY
    return BLACK


def shown(x, y):
    if inside(x, y, (3, 3, 16, 16)):
        # A tick from (6, 10) down to (9, 13) and up to (14, 6).
        if (6 <= x <= 9 and abs(y - (x + 4)) <= 1) or (9 <= x <= 14 and abs(y - (13 - (x - 9) * 1.4)) <= 1):
            return BLACK
        return MARK
    return BLACK


bmp24.write("lighttruck_dimensions.bmp", 240, 135, dimensions)
bmp24.write("lighttruck_reference.bmp", 240, 135, reference)
bmp24.write("dumptruck_loaded.bmp", 120, 80, dump_truck(True))
bmp24.write("dumptruck_empty.bmp", 120, 80, dump_truck(False))
bmp24.write("haul_hidden.bmp", 20, 20, hidden)
bmp24.write("haul_shown.bmp", 20, 20, shown)
