"""The arrow faces of the pitch compensation pages' distance buttons: "SPININC" (up) and
"SPINDEC" (down), 22 x 18 pixels, a dark arrow on the button grey."""
import bmp24

W, H = 22, 18
GREY = (200, 200, 200)
DARK = (40, 40, 40)


def arrow(up):
    def pixel(x, y):
        row = y if up else H - 1 - y
        # A triangle from the tip (row 4) to the base (row 13), centred.
        if 4 <= row <= 13:
            half = row - 4
            if abs(x - (W - 1) / 2.0) <= half + 0.5:
                return DARK
        return GREY
    return pixel


bmp24.write("spin_inc.bmp", W, H, arrow(True))
bmp24.write("spin_dec.bmp", W, H, arrow(False))
