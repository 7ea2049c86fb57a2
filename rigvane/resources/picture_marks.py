"""What the picture scripts of this folder share beyond the BMP writer: the pure blue ground the
pages leave unpainted, the colours of the sensor symbols, and the symbol of a sensor ringed in
black: a receiver (a red disc), a prism (a green triangle) or a laser-augmented receiver (a red
disc with a yellow heart)."""

BLUE = (0, 0, 255)
BLACK = (0, 0, 0)
RED = (220, 30, 30)
GREEN = (20, 160, 40)
YELLOW = (240, 200, 0)


def inside_rect(x, y, left, top, right, bottom):
    return left <= x < right and top <= y < bottom


def ringed_sensor(kind, cx, cy):
    """The pixel function of the symbol of `kind` ("receiver", "prism" or "laser") centred at
    (cx, cy): a colour inside its ring, None outside."""
    def pixel(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if d2 > 100:
            return None
        if d2 > 64:
            return BLACK
        if kind == "prism":
            return GREEN if abs(x - cx) <= (y - cy + 8) * 0.6 else BLUE
        if kind == "laser" and d2 <= 12:
            return YELLOW
        return RED
    return pixel
