#!/usr/bin/env python3
"""Writes the device power status pictures (24-bit BMP, 32 x 16) into this folder.

power_line.bmp: a plug on a grey battery; power_high, power_low and power_critical: a battery
filled to three quarters in green, a quarter in orange and a sliver in red; power_unknown: an
empty battery with a question mark. Run it again to rebuild them.
"""
import struct

W, H = 32, 16
WHITE, FRAME, GREY = (255, 255, 255), (40, 40, 40), (150, 150, 150)

def battery(fill, colour, sign=()):
    pixels = []
    for y in range(H):
        row = []
        for x in range(W):
            body = 1 <= x <= 27 and 2 <= y <= 13
            cap = 28 <= x <= 30 and 5 <= y <= 10
            edge = body and (x in (1, 27) or y in (2, 13))
            inner = body and not edge
            if (x, y) in sign:
                row.append(FRAME)
            elif edge or cap:
                row.append(FRAME)
            elif inner and x - 2 < fill * 25:
                row.append(colour)
            else:
                row.append(WHITE)
        pixels.append(row)
    return pixels

def glyph(rows, left, top):
    return {(left + i, top + j) for j, r in enumerate(rows) for i, c in enumerate(r) if c == '#'}

PLUG = glyph(["  # #  ", "  # #  ", "#######", " ##### ", "  ###  ", "   #   ", "   #   "], 11, 4)
QUESTION = glyph([" ### ", "#   #", "   # ", "  #  ", "  #  ", "     ", "  #  "], 12, 4)

def write_bmp(name, pixels):
    data = bytearray()
    for row in reversed(pixels):  # bottom-up
        for r, g, b in row:
            data += bytes((b, g, r))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(name, 'wb') as f:
        f.write(header + info + data)

write_bmp('power_line.bmp', battery(1.0, GREY, PLUG))
write_bmp('power_high.bmp', battery(0.75, (40, 180, 40)))
write_bmp('power_low.bmp', battery(0.25, (240, 140, 0)))
write_bmp('power_critical.bmp', battery(0.08, (220, 30, 30)))
write_bmp('power_unknown.bmp', battery(0.0, WHITE, QUESTION))
