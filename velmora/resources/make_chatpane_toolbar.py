#!/usr/bin/env python3
"""Draws the chat pane's tool-bar strip (toolbar_chatpane.bmp): send message, send attached
file, remote connection, clear chat log. Uses the drawing helpers of make_toolbars.py; run it
in this folder after changing a glyph; the strip it writes is kept in the repository."""

from make_toolbars import BLACK, BLUE, DARK, GREEN, LIGHTBLUE, RED, WHITE, YELLOW, Canvas, H, page, write_bmp


def send_message():
    c = Canvas()
    c.rect(1, 2, 14, 10, DARK, WHITE)  # the speech bubble
    c.line(4, 11, 4, 13, DARK)
    c.line(4, 13, 7, 11, DARK)
    for y in (5, 7):
        c.line(3, y, 12, y, GREEN)
    return c


def send_file():
    c = Canvas()
    page(c)
    c.line(5, 8, 11, 8, BLUE)  # an arrow leaving the page
    c.line(9, 6, 11, 8, BLUE)
    c.line(9, 10, 11, 8, BLUE)
    return c


def remote_connection():
    c = Canvas()
    c.rect(1, 1, 14, 10, DARK, LIGHTBLUE)  # the screen
    c.rect(6, 11, 9, 12, DARK, DARK)
    c.line(3, 13, 12, 13, DARK)
    c.line(4, 7, 7, 4, YELLOW)
    return c


def clear_log():
    c = Canvas()
    page(c)
    c.line(4, 4, 11, 11, RED)
    c.line(4, 11, 11, 4, RED)
    c.set(3, 13, BLACK)
    return c


def main():
    glyphs = [send_message(), send_file(), remote_connection(), clear_log()]
    write_bmp('toolbar_chatpane.bmp', [[p for g in glyphs for p in g.px[y]] for y in range(H)])


if __name__ == '__main__':
    main()
