#!/usr/bin/env python3
"""Writes the light-bar pictures lightbar_<id>.bmp (4-bit BMPs, 89 x 312 pixels) into this folder.

Each picture is a light bar of 19 round lamps in a dark housing on pure blue (the colour the
screens leave transparent). Pattern 0 has yellow, green and red lamps from top to bottom, pattern
1 red, green and blue-grey, pattern 2 blue, white and amber; a centred bar has 8, 3 and 8 lamps of
the three colours, the others 12, 3 and 4. An inverted bar's housing has its wide cap at the
bottom instead of the top. Run it again to rebuild the pictures.
"""
import struct

WIDTH, HEIGHT = 89, 312
LAMPS = 19
PALETTE = [
    (0, 0, 255),      # 0 background, transparent
    (40, 40, 40),     # 1 housing
    (90, 90, 90),     # 2 cap
    (255, 220, 0),    # 3 yellow
    (0, 200, 0),      # 4 green
    (220, 0, 0),      # 5 red
    (110, 130, 160),  # 6 blue-grey
    (40, 90, 255),    # 7 lamp blue
    (245, 245, 245),  # 8 white
    (255, 150, 0),    # 9 amber
]
COLOURS = {0: (3, 4, 5), 1: (5, 4, 6), 2: (7, 8, 9)}
# (pattern, centred, inverted) of each bitmap id.
PICTURES = {13209: (0, True, True), 13211: (0, True, False), 13212: (0, False, True), 13213: (0, False, False)}
for pattern in (1, 2):
    for offset, (centred, inverted) in enumerate([(True, True), (True, False), (False, True), (False, False)]):
        PICTURES[13210 + 4 * pattern + offset] = (pattern, centred, inverted)


def lamp_colours(pattern, centred):
    counts = (8, 3, 8) if centred else (12, 3, 4)
    top, middle, bottom = COLOURS[pattern]
    return [top] * counts[0] + [middle] * counts[1] + [bottom] * counts[2]


def pixel(x, y, lamps, inverted):
    cap_top = (8, 24) if not inverted else (8, 14)
    cap_bottom = (HEIGHT - 14, HEIGHT - 8) if not inverted else (HEIGHT - 24, HEIGHT - 8)
    if not (20 <= x < WIDTH - 20 and 8 <= y < HEIGHT - 8):
        return 0
    if cap_top[0] <= y < cap_top[1] or cap_bottom[0] <= y < cap_bottom[1]:
        return 2
    pitch = (HEIGHT - 60) / LAMPS
    lamp = int((y - 30) // pitch)
    if 0 <= lamp < LAMPS:
        cy = 30 + pitch * (lamp + 0.5)
        cx = (WIDTH - 1) / 2
        if (x - cx) ** 2 + (y - cy) ** 2 <= (pitch / 2 - 1.5) ** 2:
            return lamps[lamp]
    return 1


def write(path, pattern, centred, inverted):
    lamps = lamp_colours(pattern, centred)
    stride = ((WIDTH * 4 + 31) // 32) * 4
    rows = []
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up rows
        row = bytearray(stride)
        for x in range(WIDTH):
            index = pixel(x, y, lamps, inverted)
            row[x // 2] |= index << (0 if x % 2 else 4)
        rows.append(bytes(row))
    data = b"".join(rows)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE + [(0, 0, 0)] * (16 - len(PALETTE)))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    with open(path, "wb") as out:
        out.write(header + info + palette + data)


def main():
    for bitmap_id, (pattern, centred, inverted) in sorted(PICTURES.items()):
        write(f"lightbar_{bitmap_id}.bmp", pattern, centred, inverted)


if __name__ == "__main__":
    main()
