#!/usr/bin/env python3
"""Writes the total-station button's pictures (24-bit BMP) into this folder; white is see-through.

- ts_station_small.bmp (23 x 21), ts_station_large.bmp (43 x 60): the instrument on a tripod.
- ts_prism.bmp (43 x 60): a prism on its pole.
Run it again to rebuild them.
"""
from make_pictures import write_bmp

WHITE = (255, 255, 255)
DARK = (40, 40, 40)
YELLOW = (230, 190, 0)
GREY = (110, 110, 110)


def station(width, height):
    head = height // 3

    def pixel(x, y):
        cx = width // 2
        if y < head and abs(x - cx) <= width // 4:
            return YELLOW if y > 0 and abs(x - cx) < width // 4 else DARK
        if y >= head:
            t = (y - head) / max(1, height - 1 - head)
            spread = t * (width // 2 - 1)
            for leg in (-spread, 0, spread):
                if abs(x - (cx + leg)) <= max(0.6, width / 40):
                    return DARK
        return WHITE
    return pixel


def prism(width, height):
    top = height // 3

    def pixel(x, y):
        cx = width // 2
        if y < top:
            r = top / 2
            if (x - cx) ** 2 + (y - r) ** 2 <= r * r:
                return GREY if (x - cx) ** 2 + (y - r) ** 2 <= (r - 2) ** 2 else DARK
        elif abs(x - cx) <= 1:
            return DARK
        return WHITE
    return pixel


write_bmp("ts_station_small.bmp", 23, 21, station(23, 21))
write_bmp("ts_station_large.bmp", 43, 60, station(43, 60))
write_bmp("ts_prism.bmp", 43, 60, prism(43, 60))
