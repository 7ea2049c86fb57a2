#!/usr/bin/env python3
"""Writes the pictures of the concrete paver's, the milling machine's and the trimmer's setup
pages, the concrete paver's menu icons and its "Slope offsets" shortcut button (24-bit BMP) into
this folder.

The page pictures (160 x 160, on the pure blue the pages leave unpainted) are plan views, the
machine's front at the top, with the sensor the page asks about on one side: an antenna is a red
disc (a laser-augmented one has a yellow centre), a prism is a green triangle in a red disc, a
sonic sensor is a yellow disc.

concrete_<sensor>_<side>[_front][_grey].bmp
    the slipform paver: its body (yellow, or grey for the grey controllers' families) on four
    tracks, the mold behind the body, or ahead of it for a machine controlled at the front
    (_front), the sensor on the mold's left or right end; sensor: station (a prism) or antenna.
    13058-13073: station left 13058, 13059 front, 13060 grey front, 13061 grey; right 13062-13065;
    antenna left 13066-13069; right 13070-13073 (same order).
mill_<sensor>_<side>.bmp
    the milling machine: body on four tracks, the cutting drum under the body, the conveyor ahead,
    the sensor beside the body at the drum; sensor: antenna (13245 left, 13246 right), station
    (13247, 13248) or pz (13249, 13250)
mill_sonic.bmp
    the milling machine with a sonic sensor beside the drum on each side (13344)
trimmer.bmp
    the trimmer: its yellow body on two tracks at the rear, the cutting head across its front
    (13305: the layout, track page and slope control picture)
trimmer_<sensor>_<side>.bmp
    the trimmer with the sensor on the cutting head's left or right end; sensor: antenna (13306
    left, 13307 right), station (13308, 13309) or pz (13310, 13311)

The menu icons (32 x 32) and the shortcut button (48 x 48) leave out olive (128, 128, 0), the key
colour of button faces and menu bitmaps, so that is their ground:

concrete_menu.bmp             the concrete paver from the side: body, track and mold (13057)
concrete_working_window.bmp   the working window: two uprights with a double arrow between (13320)
concrete_inserter.bmp         the inserter: three dowels pressed down into the slab (13431)
concrete_slope_offsets.bmp    the slab in section, its sloped top and a red offset arrow at its
                              high side (PAVER_SLOPE_OFFSETS)

The tests read the pixels the comments below name. Run it again to rebuild the pictures.
"""
import bmp24
from picture_marks import BLACK, BLUE, GREEN, RED, YELLOW, inside_rect

OLIVE = (128, 128, 0)
TRACK = (40, 40, 40)
MOLD = (90, 70, 50)
COLOUR_BODY = (240, 175, 0)
GREY_BODY = (170, 170, 170)
GREY_TRACK = (110, 110, 110)
MILL_BODY = (150, 150, 150)
DRUM = (60, 60, 160)
CONVEYOR = (70, 70, 70)
SLAB = (160, 160, 160)
W = H = 160


def disc(x, y, cx, cy, radius):
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def sensor(x, y, kind, cx, cy):
    """The sensor's colour at (x, y) when it covers it, else None. Its centre is red for an
    antenna, yellow for a laser-augmented antenna and for a sonic sensor, green for a prism."""
    if kind == "sonic":
        return YELLOW if disc(x, y, cx, cy, 6) else None
    if not disc(x, y, cx, cy, 8):
        return None
    if kind == "station":
        # The prism: a triangle standing on the disc's lower half, its apex 8 above the centre.
        return GREEN if abs(x - cx) <= (y - cy + 8) * 0.6 else RED
    if kind == "pz" and disc(x, y, cx, cy, 3):
        return YELLOW
    return RED


# Concrete paver: body x 52..108, y 24..100; tracks 16 x 30 at the corners; the mold x 20..140,
# y 104..120 behind (centre y 112) or y 2..18 ahead (centre y 10); the sensor's centre on the
# mold's end at x 28 (left) or 132 (right).
def concrete(kind, side, front, grey):
    body = GREY_BODY if grey else COLOUR_BODY
    track = GREY_TRACK if grey else TRACK
    mold_top = 2 if front else 104
    cx, cy = (28 if side == "left" else 132), mold_top + 8

    def pixel(x, y):
        mark = sensor(x, y, kind, cx, cy)
        if mark:
            return mark
        if inside_rect(x, y, 20, mold_top, 140, mold_top + 16):
            return MOLD
        for left, top in ((40, 22), (104, 22), (40, 72), (104, 72)):
            if inside_rect(x, y, left, top, left + 16, top + 30):
                return track
        if inside_rect(x, y, 52, 24, 108, 100):
            return body
        return BLUE
    return pixel


# Milling machine: body x 52..108, y 30..130 on four tracks (16 x 30), the drum x 40..120,
# y 74..86 (centre y 80) under the body, the conveyor x 72..88 from y 2 to the body; the sensor's
# centre at x 28 (left) or 132 (right), y 80.
def mill(kinds):
    def pixel(x, y):
        for kind, cx in kinds:
            mark = sensor(x, y, kind, cx, 80)
            if mark:
                return mark
        if inside_rect(x, y, 40, 74, 120, 86):
            return DRUM
        for left, top in ((40, 30), (104, 30), (40, 100), (104, 100)):
            if inside_rect(x, y, left, top, left + 16, top + 30):
                return TRACK
        if inside_rect(x, y, 52, 30, 108, 130):
            return MILL_BODY
        if inside_rect(x, y, 72, 2, 88, 30):
            return CONVEYOR
        return BLUE
    return pixel


# Trimmer: the cutting head x 20..140, y 14..30 (centre y 22), the body x 56..104, y 30..120, two
# tracks x 36..52 and 108..124, y 84..134; the sensor's centre on the head's end at x 28 (left) or
# 132 (right).
def trimmer(kind=None, side=None):
    cx = 28 if side == "left" else 132

    def pixel(x, y):
        mark = sensor(x, y, kind, cx, 22) if kind else None
        if mark:
            return mark
        if inside_rect(x, y, 20, 14, 140, 30):
            return MOLD
        for left in (36, 108):
            if inside_rect(x, y, left, 84, left + 16, 134):
                return TRACK
        if inside_rect(x, y, 56, 30, 104, 120):
            return COLOUR_BODY
        return BLUE
    return pixel


# The menu icon: the paver from the side, ahead to the right: body x 6..26, y 8..22, the track
# x 4..28, y 22..28, the mold x 2..6, y 16..28 at the rear.
def concrete_menu(x, y):
    if inside_rect(x, y, 4, 22, 28, 28):
        return TRACK
    if inside_rect(x, y, 2, 16, 6, 28):
        return MOLD
    if inside_rect(x, y, 6, 8, 26, 22):
        return COLOUR_BODY
    return OLIVE


# The working window: uprights x 4..7 and 25..28, y 4..28; a red double arrow at y 15..16 between
# them, its heads 4 deep.
def working_window(x, y):
    if inside_rect(x, y, 4, 4, 7, 28) or inside_rect(x, y, 25, 4, 28, 28):
        return BLACK
    if 8 <= x <= 24:
        reach = min(x - 8, 24 - x)
        if inside_rect(x, y, 8, 15, 25, 17) or (reach < 4 and abs(y - 15.5) <= reach + 0.5):
            return RED
    return OLIVE


# The inserter: the slab x 2..30, y 18..30; three dowels 2 wide at x 7, 15, 23 from y 6 into the
# slab to y 24; a red arrow head over the middle dowel at y 2..5.
def inserter(x, y):
    for left in (7, 15, 23):
        if inside_rect(x, y, left, 6, left + 2, 24):
            return BLACK
    if inside_rect(x, y, 2, 18, 30, 30):
        return SLAB
    if 2 <= y <= 5 and abs(x - 15.5) <= 6 - y:
        return RED
    return OLIVE


# The slope offsets button: the slab's section x 4..44 with its top sloping from y 18 (left) to
# y 30 (right) and its bottom at y 40; a red offset arrow at x 22..25 from y 4 down to the high
# side's top, its head 5 deep.
def slope_offsets(x, y):
    top = 18 + (x - 4) * 12 / 40
    if 4 <= x < 44 and top <= y < 40:
        return SLAB
    if inside_rect(x, y, 22, 4, 25, 14) or (14 <= y < 19 and abs(x - 23) <= 19 - y):
        return RED
    if 4 <= x < 44 and abs(y - top) < 1:
        return BLACK
    return OLIVE


for kind, name in (("station", "station"), ("antenna", "antenna")):
    for side in ("left", "right"):
        for front, grey in ((False, False), (True, False), (True, True), (False, True)):
            suffix = ("_front" if front else "") + ("_grey" if grey else "")
            bmp24.write(f"concrete_{name}_{side}{suffix}.bmp", W, H, concrete(kind, side, front, grey))
for kind in ("antenna", "station", "pz"):
    for side in ("left", "right"):
        bmp24.write(f"mill_{kind}_{side}.bmp", W, H, mill([(kind, 28 if side == "left" else 132)]))
        bmp24.write(f"trimmer_{kind}_{side}.bmp", W, H, trimmer(kind, side))
bmp24.write("mill_sonic.bmp", W, H, mill([("sonic", 28), ("sonic", 132)]))
bmp24.write("trimmer.bmp", W, H, trimmer())
bmp24.write("concrete_menu.bmp", 32, 32, concrete_menu)
bmp24.write("concrete_working_window.bmp", 32, 32, working_window)
bmp24.write("concrete_inserter.bmp", 32, 32, inserter)
bmp24.write("concrete_slope_offsets.bmp", 48, 48, slope_offsets)
