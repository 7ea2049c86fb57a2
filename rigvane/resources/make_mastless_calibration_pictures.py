#!/usr/bin/env python3
"""Writes the mastless calibration pages' pictures (24-bit BMP, 160 x 120) into this folder.

mastless_cross_slope.bmp    the dozer from behind, a level across the tilted blade (cross slope)
mastless_mainfall.bmp       the dozer from the side, the blade's fall marked (mainfall)
mastless_blade_square.bmp   the dozer from above, the blade square to the machine
mastless_blade_cw.bmp       the same with the blade turned clockwise
mastless_blade_ccw.bmp      the same with the blade turned counter-clockwise
mastless_heading_blade.bmp  the dozer from above, the blade's heading marked
mastless_heading_body.bmp   the dozer from above, the body's heading marked
mastless_heading_frame.bmp  the dozer from above, the track frame's heading marked
mastless_frame_slope.bmp    the dozer from the side, a level on the track frame
mastless_frame_body.bmp     the dozer from above, frame and body headings side by side
mastless_pitch_distance.bmp the dozer from the side, the cutting edge's height over the surface

Pure blue is the background and is transparent where the pages draw them. Run it again to
rebuild the pictures.
"""
import math

import bmp24

W, H = 160, 120
TRANSPARENT = (0, 0, 255)
BODY = (230, 180, 0)
TRACK = (60, 60, 60)
BLADE = (150, 150, 150)
MARK = (200, 0, 0)
GROUND = (120, 90, 50)
LEVEL = (0, 160, 0)
CAB = (90, 140, 190)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        # Even-odd rule on the pixel's centre.
        px, py = x + 0.5, y + 0.5
        hit = False
        for i, (ax, ay) in enumerate(points):
            bx, by = points[i - 1]
            if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def line(x0, y0, x1, y1, width=1.5):
    def near(x, y):
        px, py = x + 0.5, y + 0.5
        dx, dy = x1 - x0, y1 - y0
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length))
        return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= width
    return near


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r


def arrow(x0, y0, x1, y1, both=False):
    """A shaft from (x0, y0) to a head at (x1, y1); both puts a head at the start too."""
    shapes = [line(x0, y0, x1, y1)]
    ends = [(x0, y0, x1, y1)] + ([(x1, y1, x0, y0)] if both else [])
    for ax, ay, bx, by in ends:
        angle = math.atan2(by - ay, bx - ax)
        left = (bx - 9 * math.cos(angle - 0.45), by - 9 * math.sin(angle - 0.45))
        right = (bx - 9 * math.cos(angle + 0.45), by - 9 * math.sin(angle + 0.45))
        shapes.append(polygon([(bx, by), left, right]))
    return shapes


def arc_arrow(cx, cy, r, start, end):
    """An arc about (cx, cy) from angle start to end (degrees, y down) with a head at end."""
    shapes = []
    steps = 24
    points = [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
               cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        shapes.append(line(ax, ay, bx, by))
    ax, ay = points[-3]
    bx, by = points[-1]
    shapes += arrow(ax, ay, bx, by)[1:]
    return shapes


def rotated(cx, cy, w, h, degrees):
    """A w x h rectangle about (cx, cy) turned clockwise on the screen by degrees."""
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    corners = [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]
    return polygon([(cx + x * c - y * s, cy + x * s + y * c) for x, y in corners])


def write(name, layers):
    """layers: (colour, shapes) from the back to the front."""
    def pixel(x, y):
        for colour, shapes in reversed(layers):
            if any(shape(x, y) for shape in shapes):
                return colour
        return TRANSPARENT
    bmp24.write(name, W, H, pixel)


# The dozer from above, its front (the blade) at the top.
def plan(blade_degrees=0.0, body=BODY, tracks=TRACK, blade=BLADE):
    return [
        (tracks, [rect(52, 44, 64, 104), rect(96, 44, 108, 104)]),
        (body, [rect(66, 48, 94, 100)]),
        (CAB, [rect(70, 70, 90, 88)]),
        (BLADE, [line(60, 40, 70, 30, 1.2), line(100, 40, 90, 30, 1.2)]),
        (blade, [rotated(80, 26, 76, 7, blade_degrees)]),
    ]


# The dozer from the side, its front (the blade) at the left.
def side(frame=TRACK, blade_lift=0):
    return [
        (GROUND, [rect(0, 104, W - 1, 109)]),
        (frame, [polygon([(50, 103), (56, 88), (136, 88), (142, 103)])]),
        (BODY, [rect(58, 62, 134, 87)]),
        (CAB, [rect(96, 36, 126, 61)]),
        (BLADE, [line(56, 80, 36, 92 - blade_lift, 1.2),
                 polygon([(22, 62 - blade_lift), (30, 62 - blade_lift), (36, 103 - blade_lift),
                          (26, 103 - blade_lift)])]),
    ]


# The dozer from behind, the blade wider than the tracks below it.
def rear():
    return [
        (GROUND, [polygon([(0, 108), (W - 1, 96), (W - 1, 101), (0, 113)])]),
        (BLADE, [polygon([(14, 88), (146, 77), (148, 96), (16, 107)])]),
        (TRACK, [rect(40, 70, 60, 96), rect(100, 66, 120, 92)]),
        (BODY, [polygon([(44, 46), (116, 40), (118, 70), (46, 76)])]),
        (CAB, [polygon([(60, 18), (100, 15), (102, 42), (62, 45)])]),
    ]


level_on_blade = [(LEVEL, [polygon([(30, 80), (130, 72), (131, 77), (31, 85)])]),
                  (MARK, arrow(20, 70, 20, 94, both=True) + arrow(140, 58, 140, 82, both=True))]
write("mastless_cross_slope.bmp", rear() + level_on_blade)

write("mastless_mainfall.bmp", side() + [(LEVEL, [rect(10, 60, 18, 100)]),
                                          (MARK, arc_arrow(31, 103, 48, 235, 285))])

write("mastless_blade_square.bmp", plan() + [(MARK, [line(80, 8, 80, 40, 1)] + arrow(40, 14, 120, 14, both=True))])
write("mastless_blade_cw.bmp", plan(18) + [(MARK, arc_arrow(80, 26, 44, 170, 200))])
write("mastless_blade_ccw.bmp", plan(-18) + [(MARK, arc_arrow(80, 26, 44, 10, -20))])

write("mastless_heading_blade.bmp", plan(blade=MARK) + [(MARK, arrow(80, 22, 80, 2))])
write("mastless_heading_body.bmp", plan(body=MARK) + [(MARK, arrow(80, 60, 80, 2)),
                                                       (CAB, [rect(70, 70, 90, 88)])])
write("mastless_heading_frame.bmp", plan(tracks=MARK) + [(MARK, arrow(58, 44, 58, 2) + arrow(102, 44, 102, 2))])

write("mastless_frame_slope.bmp", side(frame=MARK) + [(LEVEL, [rect(70, 83, 124, 87)]),
                                                       (MARK, arrow(150, 78, 150, 104, both=True))])

write("mastless_frame_body.bmp", plan(body=MARK, tracks=LEVEL) +
      [(MARK, arrow(80, 60, 80, 2)), (LEVEL, arrow(58, 44, 58, 2) + arrow(102, 44, 102, 2)),
       (CAB, [rect(70, 70, 90, 88)])])

write("mastless_pitch_distance.bmp", side(blade_lift=24) + [(MARK, arrow(12, 79, 12, 103, both=True) +
                                                               [line(6, 79, 30, 79, 1)])])
