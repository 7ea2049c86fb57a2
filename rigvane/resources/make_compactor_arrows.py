#!/usr/bin/env python3
"""Writes the arrows of the compactor's display page (24-bit BMP) into this folder.

compactor_arrow_up.bmp    a black upward triangle on the olive ground the buttons leave see-through
compactor_arrow_down.bmp  the same triangle pointing down

Run it again to rebuild the pictures.
"""
import bmp24

OLIVE = (128, 128, 0)
BLACK = (0, 0, 0)
SIZE = 20


def triangle(pointing_up):
    def pixel(x, y):
        row = y if pointing_up else SIZE - 1 - y
        # Rows 4 to 15 widen by one pixel on each side per row from the tip at the centre.
        if 4 <= row <= 15 and abs(x - (SIZE - 1) / 2) <= (row - 4) * 0.75 + 0.5:
            return BLACK
        return OLIVE
    return pixel


bmp24.write("compactor_arrow_up.bmp", SIZE, SIZE, triangle(True))
bmp24.write("compactor_arrow_down.bmp", SIZE, SIZE, triangle(False))
