#!/usr/bin/env python3
"""Writes the common dialogs' pictures (24-bit BMP) into this folder.

The file dialog: its list icons (a folder and a sheet side by side, 24 x 24 each, and a 48-pixel
pair for scaled displays; white is see-through) and its up button (normal and pressed). The
language selection: one 75 x 55 flag cell per language, three stripes in colours of the
language's own, and a grey cell with a question mark for an unknown language. Run it again to
rebuild them.
"""
import struct

WHITE = (255, 255, 255)


def write_bmp(name, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(name, "wb") as f:
        f.write(header + info + data)


def folder_or_file(x, y, size):
    """The pair of list icons: a yellow folder left, a white sheet with a blue frame right."""
    s = size / 24.0
    if x < size:
        tab = 3 * s <= x <= 10 * s and 5 * s <= y < 8 * s
        body = 2 * s <= x <= 21 * s and 8 * s <= y <= 19 * s
        edge = body and (x < 3 * s or x > 20 * s or y < 9 * s or y > 18 * s)
        if edge:
            return (150, 110, 0)
        if tab or body:
            return (240, 200, 60)
        return WHITE
    x -= size
    inside = 5 * s <= x <= 18 * s and 2 * s <= y <= 21 * s
    if not inside:
        return WHITE
    if x < 6 * s or x > 17 * s or y < 3 * s or y > 20 * s:
        return (30, 60, 160)
    if int(y / s) % 4 == 0 and 7 * s <= x <= 16 * s:
        return (120, 140, 200)
    return (250, 250, 250)


def up_button(pressed):
    face = (160, 160, 160) if pressed else (210, 210, 210)

    def pixel(x, y):
        # An arrow pointing up in the middle of a 32 x 32 face.
        if 6 <= y <= 16 and abs(x - 15.5) <= (y - 6) + 0.5:
            return (20, 20, 20)
        if 16 < y <= 26 and 12 <= x <= 19:
            return (20, 20, 20)
        return face

    return pixel


FLAGS = {
    # id: three stripes (top to bottom) or, with "v", left to right
    10009: ((255, 255, 255), (215, 20, 26), (17, 69, 126)),  # CSY
    10010: ((1, 33, 105), (200, 16, 46), (255, 255, 255)),  # ENG
    10011: ((0, 0, 0), (221, 0, 0), (255, 206, 0)),  # DEU
    10012: ((170, 21, 27), (241, 191, 0), (170, 21, 27)),  # ESP
    10013: ("v", (0, 35, 149), (255, 255, 255), (237, 41, 57)),  # FRE
    10014: ((2, 82, 156), (255, 255, 255), (220, 30, 53)),  # ISL
    10015: ((255, 255, 255), (0, 57, 166), (213, 43, 30)),  # RUS
    10016: ("v", (0, 146, 70), (255, 255, 255), (206, 43, 55)),  # ITA
    10017: ((255, 255, 255), (188, 0, 45), (255, 255, 255)),  # JAP
    10018: ((174, 28, 40), (255, 255, 255), (33, 70, 139)),  # NLD
    10019: ((255, 255, 255), (255, 255, 255), (220, 20, 60)),  # PLK, POL
    10020: ((0, 106, 167), (254, 204, 0), (0, 106, 167)),  # SVE
    10197: ((206, 17, 38), (206, 17, 38), (255, 255, 255)),  # IND
    10198: ((255, 255, 255), (0, 71, 160), (205, 46, 58)),  # KOR
    10199: ((218, 37, 29), (255, 255, 0), (218, 37, 29)),  # VIT
    10200: ((165, 25, 49), (45, 42, 74), (165, 25, 49)),  # THA
    10201: ((186, 12, 47), (0, 32, 91), (186, 12, 47)),  # NOR
    10202: ((255, 255, 255), (0, 47, 108), (255, 255, 255)),  # FIN
    10203: ((200, 16, 46), (255, 255, 255), (200, 16, 46)),  # DAN
    10205: ((0, 0, 139), (255, 0, 0), (0, 0, 139)),  # ENA
    10206: ((0, 156, 59), (255, 223, 0), (0, 39, 118)),  # BRA
    10207: ("v", (0, 102, 0), (255, 0, 0), (255, 0, 0)),  # POR
    10208: ((227, 10, 23), (255, 255, 255), (227, 10, 23)),  # TUR
    10209: ((222, 41, 16), (255, 222, 0), (222, 41, 16)),  # CHS
    10210: ((13, 94, 175), (255, 255, 255), (13, 94, 175)),  # ELL
    10211: ((128, 128, 128), (192, 192, 192), (128, 128, 128)),  # unknown
    10214: ((237, 41, 57), (255, 255, 255), (237, 41, 57)),  # DAE
    10313: ("v", (196, 39, 47), (1, 82, 164), (196, 39, 47)),  # MON
    10314: ((253, 185, 19), (0, 106, 68), (193, 39, 45)),  # LIT
    10315: ("v", (255, 0, 0), (255, 255, 255), (255, 0, 0)),  # FRC
}


def flag(spec):
    vertical = spec[0] == "v"
    colours = spec[1:] if vertical else spec

    def pixel(x, y):
        band = min(2, (x * 3) // 75) if vertical else min(2, (y * 3) // 55)
        return colours[band]

    return pixel


if __name__ == "__main__":
    write_bmp("file_icons.bmp", 48, 24, lambda x, y: folder_or_file(x, y, 24))
    write_bmp("file_icons_large.bmp", 96, 48, lambda x, y: folder_or_file(x, y, 48))
    write_bmp("up_folder.bmp", 32, 32, up_button(False))
    write_bmp("up_folder_pressed.bmp", 32, 32, up_button(True))
    for ident, spec in FLAGS.items():
        write_bmp("flag_%d.bmp" % ident, 75, 55, flag(spec))
