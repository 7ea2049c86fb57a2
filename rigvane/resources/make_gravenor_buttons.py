#!/usr/bin/env python3
"""Writes the faces of the mastless dozer's four grade-control shortcut buttons (24-bit BMP,
48 x 48) into this folder: one face per value of each setting, and its greyed form (name + "_G",
the same drawing in greys) shown while the tractor's grade control does not answer.

gravenor_activity_<n>.bmp    activity: a blade over a level line (grading only), over a line
                             that falls away (cutting), over a line that rises (spreading)
gravenor_surface_<n>.bmp     material type: a solid block (hard), a hatched block (packed),
                             scattered grains (loose)
gravenor_load_<n>.bmp        load level: one, two or three stacked bars
gravenor_start_<on|off>.bmp  gradual start: a rising ramp, or the ramp struck through

Each setting has a colour of its own; the drawing sits on a white disc. Run it again to rebuild
the faces.
"""
import bmp24

SIDE = 48
WHITE = (255, 255, 255)
BACK = (60, 60, 60)


def grey(colour):
    level = int(0.3 * colour[0] + 0.59 * colour[1] + 0.11 * colour[2])
    level = 96 + level // 3  # lighter and flatter than the colour face
    return (level, level, level)


def inside_disc(x, y):
    c = (SIDE - 1) / 2
    return (x - c) ** 2 + (y - c) ** 2 <= (SIDE / 2 - 2) ** 2


def activity(value):
    def mark(x, y):
        # The blade: a block at the upper left; the ground line below it.
        if 10 <= x <= 18 and 12 <= y <= 24:
            return True
        slope = (0.0, 0.35, -0.35)[value]
        ground = 30 + slope * (x - 10)
        return 8 <= x <= 40 and abs(y - ground) <= 1.5
    return mark


def surface(value):
    def mark(x, y):
        if not (12 <= x <= 36 and 16 <= y <= 32):
            return False
        if value == 0:
            return True
        if value == 1:
            return (x + y) % 6 < 2
        return (x % 6 < 2) and (y % 6 < 2) and ((x // 6 + y // 6) % 2 == 0)
    return mark


def load(value):
    def mark(x, y):
        for bar in range(value + 1):
            top = 32 - bar * 8
            if 12 <= x <= 36 and top <= y <= top + 5:
                return True
        return False
    return mark


def start(on):
    def mark(x, y):
        ramp = 8 <= x <= 40 and abs(y - (36 - 0.6 * (x - 8))) <= 1.5
        strike = not on and abs(y - x) <= 1.5 and 10 <= x <= 38
        return ramp or strike
    return mark


FACES = [("gravenor_activity_%d" % v, activity(v), (0, 120, 40)) for v in range(3)]
FACES += [("gravenor_surface_%d" % v, surface(v), (150, 90, 20)) for v in range(3)]
FACES += [("gravenor_load_%d" % v, load(v), (30, 60, 170)) for v in range(3)]
FACES += [("gravenor_start_on", start(True), (200, 150, 0)), ("gravenor_start_off", start(False), (200, 150, 0))]


def write(name, mark, colour):
    def pixel(x, y):
        if not inside_disc(x, y):
            return BACK
        return colour if mark(x, y) else WHITE
    bmp24.write(name + ".bmp", SIDE, SIDE, pixel)


def main():
    for name, mark, colour in FACES:
        write(name, mark, colour)
        write(name + "_g", mark, grey(colour))


if __name__ == "__main__":
    main()
