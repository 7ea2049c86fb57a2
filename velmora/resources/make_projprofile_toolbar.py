#!/usr/bin/env python3
"""Draws the tool-bar strip of the project profile window (toolbar_projprofile.bmp): zoom out,
zoom in, pan, select, exaggerate and decrease the vertical scale, print, snap to road, step
backward, step forward, play, pause, stop. Uses the drawing helpers of make_toolbars.py; run it
in this folder after changing a glyph; the strip it writes is kept in the repository."""

from make_toolbars import BLUE, DARK, GREEN, RED, Canvas, H, glyph, write_bmp


def vertical_arrows(outwards):
    c = Canvas()
    c.line(1, 7, 14, 7, DARK)  # the profile's axis
    for x in (5, 10):
        c.line(x, 1, x, 13, BLUE)
        if outwards:
            c.line(x - 2, 3, x, 1, BLUE)
            c.line(x + 2, 3, x, 1, BLUE)
            c.line(x - 2, 11, x, 13, BLUE)
            c.line(x + 2, 11, x, 13, BLUE)
        else:
            c.line(x - 2, 1, x, 3, BLUE)
            c.line(x + 2, 1, x, 3, BLUE)
            c.line(x - 2, 13, x, 11, BLUE)
            c.line(x + 2, 13, x, 11, BLUE)
    return c


def snap_to_road():
    c = Canvas()
    c.line(3, 0, 3, 14, DARK)  # the road's edges and centre line
    c.line(12, 0, 12, 14, DARK)
    for y in range(0, 15, 4):
        c.line(7, y, 7, y + 1, DARK)
    c.line(0, 7, 15, 7, RED)  # the profile line across it
    return c


def step(forward):
    c = Canvas()
    xs = range(4, 10) if forward else range(11, 5, -1)
    for i, x in enumerate(xs):
        c.line(x, 2 + i, x, 12 - i, GREEN)
    bar = 11 if forward else 4
    c.line(bar, 2, bar, 12, GREEN)
    return c


def play():
    c = Canvas()
    for i, x in enumerate(range(4, 11)):
        c.line(x, 1 + i, x, 13 - i, GREEN)
    return c


def pause():
    c = Canvas()
    c.rect(4, 2, 6, 12, DARK, DARK)
    c.rect(9, 2, 11, 12, DARK, DARK)
    return c


def stop():
    c = Canvas()
    c.rect(3, 3, 11, 11, RED, RED)
    return c


def main():
    glyphs = [glyph('zoomout'), glyph('zoomin'), glyph('pan'), glyph('select'), vertical_arrows(True),
              vertical_arrows(False), glyph('print'), snap_to_road(), step(False), step(True), play(), pause(),
              stop()]
    write_bmp('toolbar_projprofile.bmp', [[p for g in glyphs for p in g.px[y]] for y in range(H)])


if __name__ == '__main__':
    main()
