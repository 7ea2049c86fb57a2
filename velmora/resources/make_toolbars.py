#!/usr/bin/env python3
"""Draws the program's tool-bar strips, its About picture and its icon, and writes the tool-bar
statements that go with the strips (Toolbars.rc2). Run it in this folder after changing a
glyph or a tool bar; the files it writes are kept in the repository."""

import math
import struct

W, H = 16, 15
KEY = (192, 192, 192)  # the strip's see-through colour

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
DARK = (64, 64, 64)
BLUE = (0, 64, 160)
LIGHTBLUE = (96, 160, 224)
YELLOW = (240, 200, 40)
RED = (200, 32, 32)
GREEN = (32, 150, 60)
BROWN = (140, 90, 40)


class Canvas:
    def __init__(self, w=W, h=H, fill=KEY):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.set(x, y, c)
                elif fill is not None:
                    self.set(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def circle(self, cx, cy, r, c, fill=None):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if abs(d - r) < 0.6:
                    self.set(x, y, c)
                elif fill is not None and d < r:
                    self.set(x, y, fill)


def page(c, fill=WHITE):
    c.rect(3, 1, 12, 13, DARK, fill)
    c.line(10, 1, 12, 3, DARK)


def magnifier(c, sign):
    c.circle(6, 6, 4, DARK, WHITE)
    c.line(9, 9, 13, 13, BROWN)
    c.line(10, 9, 14, 13, BROWN)
    c.line(4, 6, 8, 6, BLACK)
    if sign == '+':
        c.line(6, 4, 6, 8, BLACK)


def glyph(name):
    c = Canvas()
    if name == 'new':
        page(c)
    elif name == 'open':
        c.rect(1, 4, 13, 12, BROWN, YELLOW)
        c.line(1, 4, 4, 2, BROWN)
        c.line(4, 2, 7, 4, BROWN)
    elif name == 'save':
        c.rect(2, 1, 13, 13, DARK, BLUE)
        c.rect(4, 1, 11, 6, DARK, WHITE)
        c.rect(5, 9, 10, 13, DARK, GREY)
    elif name == 'cut':
        c.circle(4, 11, 2, BLACK)
        c.circle(11, 11, 2, BLACK)
        c.line(5, 9, 10, 1, GREY)
        c.line(10, 9, 5, 1, GREY)
    elif name == 'copy':
        c.rect(2, 1, 9, 9, DARK, WHITE)
        c.rect(6, 5, 13, 13, DARK, WHITE)
    elif name == 'paste':
        c.rect(2, 2, 11, 13, BROWN, YELLOW)
        c.rect(5, 1, 8, 3, DARK, GREY)
        for x, y in ((5, 7), (8, 9), (6, 11)):
            c.rect(x, y, x + 1, y + 1, RED, RED)
    elif name == 'print':
        c.rect(1, 6, 14, 11, DARK, GREY)
        c.rect(4, 1, 11, 6, DARK, WHITE)
        c.rect(4, 11, 11, 14, DARK, WHITE)
    elif name == 'preview':
        page(c)
        c.circle(8, 8, 3, BLUE)
        c.line(10, 10, 13, 13, BLUE)
    elif name == 'about':
        c.circle(7, 7, 6, BLUE, LIGHTBLUE)
        c.line(7, 6, 7, 11, WHITE)
        c.set(7, 3, WHITE)
        c.set(7, 4, WHITE)
    elif name == 'zoomout':
        magnifier(c, '-')
    elif name == 'zoomin':
        magnifier(c, '+')
    elif name == 'zoomwindow':
        for x in range(1, 15, 2):
            c.set(x, 2, BLACK)
            c.set(x, 12, BLACK)
        for y in range(2, 13, 2):
            c.set(1, y, BLACK)
            c.set(14, y, BLACK)
        c.circle(7, 7, 3, DARK)
    elif name == 'zoomprevious':
        c.circle(7, 7, 5, DARK)
        c.line(2, 2, 2, 6, GREEN)
        c.line(2, 6, 6, 6, GREEN)
    elif name == 'zoomextents':
        c.rect(1, 1, 14, 13, DARK)
        c.line(3, 3, 6, 6, BLUE)
        c.line(12, 3, 9, 6, BLUE)
        c.line(3, 11, 6, 8, BLUE)
        c.line(12, 11, 9, 8, BLUE)
    elif name == 'pan':
        c.line(7, 1, 7, 13, BLACK)
        c.line(1, 7, 13, 7, BLACK)
        for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
            x, y = 7 + 5 * dx, 7 + 5 * dy
            c.line(x, y, x - dy - dx, y - dx - dy, BLACK)
            c.line(x, y, x + dy - dx, y + dx - dy, BLACK)
    elif name == 'select':
        for i in range(8):
            c.line(3, 1 + i, 3 + i, 1 + i, BLACK)
        c.line(3, 1, 3, 11, BLACK)
        c.line(3, 1, 10, 8, BLACK)
        c.line(7, 9, 10, 13, BLACK)
    elif name == 'selectpolygon':
        pts = [(2, 3), (12, 1), (14, 10), (6, 13), (2, 3)]
        for a, b in zip(pts, pts[1:]):
            c.line(a[0], a[1], b[0], b[1], BLUE)
    elif name == 'entityinfo':
        c.rect(1, 1, 14, 13, DARK, WHITE)
        for y in (4, 7, 10):
            c.line(3, y, 12, y, GREY)
        c.set(3, 4, RED)
    elif name == 'tarvello':
        c.line(7, 3, 7, 13, DARK)
        c.circle(7, 3, 2, RED, RED)
        c.circle(7, 3, 5, GREY)
        c.line(4, 13, 10, 13, DARK)
    elif name == 'volbrek':
        c.rect(1, 8, 14, 13, BROWN, YELLOW)
        c.line(1, 8, 5, 3, BROWN)
        c.line(5, 3, 9, 8, BROWN)
    elif name in ('fixedcamera', 'focuscamera', 'freecamera'):
        c.rect(1, 4, 10, 11, DARK, GREY)
        c.line(10, 6, 14, 3, DARK)
        c.line(10, 9, 14, 12, DARK)
        c.line(14, 3, 14, 12, DARK)
        mark = {'fixedcamera': (RED, 1), 'focuscamera': (GREEN, 2), 'freecamera': (BLUE, 3)}[name]
        c.circle(5, 7, mark[1], mark[0], mark[0])
    elif name == 'add':
        c.rect(6, 2, 9, 12, GREEN, GREEN)
        c.rect(2, 6, 13, 8, GREEN, GREEN)
    elif name == 'insert':
        for y in (2, 6, 10):
            c.rect(4, y, 13, y + 2, DARK, WHITE)
        c.line(1, 7, 3, 7, RED)
        c.line(2, 6, 3, 7, RED)
        c.line(2, 8, 3, 7, RED)
    elif name == 'delete':
        c.line(2, 2, 12, 12, RED)
        c.line(3, 2, 13, 12, RED)
        c.line(12, 2, 2, 12, RED)
        c.line(13, 2, 3, 12, RED)
    else:
        raise ValueError(name)
    return c


SEP = None
COMMON_1 = ['new', 'open', 'save', SEP, 'cut', 'copy', 'paste', SEP, 'print', 'preview', SEP, 'about', SEP,
            'zoomout', 'zoomin', 'zoomwindow', 'zoomprevious', 'zoomextents', SEP, 'pan', 'select',
            'selectpolygon', SEP, 'entityinfo']
TOOLBARS = [
    ('IDR_MAINFRAME', COMMON_1),
    ('IDR_TOOLBAR_PROJECT', COMMON_1[:11] + ['about'] + COMMON_1[13:] + ['tarvello']),
    ('IDR_TOOLBAR_INFO', ['save', SEP, 'cut', 'copy', 'paste', SEP, 'about']),
    ('IDR_TOOLBAR_POINTLIST', ['save', SEP, 'cut', 'copy', 'paste', SEP, 'about']),
    ('IDR_TOOLBAR_ALIGNMENTTABLE', ['save', SEP, 'about', SEP, 'zoomout', 'zoomin', 'zoomwindow', 'zoomprevious',
                                    'zoomextents', SEP, 'pan', 'select', SEP, 'add', 'insert', 'delete']),
    ('IDR_TOOLBAR_CUTFILL', ['new', 'open', 'save', SEP, 'cut', 'copy', 'paste', SEP, 'about', SEP, 'zoomout',
                             'zoomin', 'zoomwindow', 'zoomprevious', 'zoomextents', SEP, 'pan', 'select',
                             'selectpolygon', SEP, 'entityinfo']),
    ('IDR_TOOLBAR_PROFILE', ['new', 'open', 'save', SEP, 'cut', 'copy', 'paste', SEP, 'about', SEP, 'zoomout',
                             'zoomin', 'zoomextents', SEP, 'pan', 'select']),
    ('IDR_TOOLBAR_SIMULATION', ['new', 'open', 'save', SEP, 'zoomin', 'zoomout', SEP, 'fixedcamera',
                                'focuscamera', 'freecamera', SEP, 'about']),
    ('IDR_TOOLBAR_PROFILETABLE', ['save', SEP, 'about', SEP, 'zoomout', 'zoomin', 'zoomextents', SEP, 'pan',
                                  'select', SEP, 'add', 'insert', 'delete']),
    ('IDR_TOOLBAR_MINE', COMMON_1 + ['volbrek']),
]
COMMANDS = {
    'new': 'ID_FILE_NEW', 'open': 'ID_FILE_OPEN', 'save': 'ID_FILE_SAVE', 'cut': 'ID_EDIT_CUT',
    'copy': 'ID_EDIT_COPY', 'paste': 'ID_EDIT_PASTE', 'print': 'ID_FILE_PRINT',
    'preview': 'ID_FILE_PRINT_PREVIEW', 'about': 'ID_APP_ABOUT', 'zoomout': 'ID_ZOOM_OUT',
    'zoomin': 'ID_ZOOM_IN', 'zoomwindow': 'ID_ZOOM_WINDOW', 'zoomprevious': 'ID_ZOOM_PREVIOUS',
    'zoomextents': 'ID_ZOOM_EXTENTS', 'pan': 'ID_PAN', 'select': 'ID_SELECT',
    'selectpolygon': 'ID_SELECT_POLYGON', 'entityinfo': 'ID_ENTITY_INFO', 'tarvello': 'ID_TARVELLO_CONNECTION',
    'volbrek': 'ID_MINE_VOLBREK', 'fixedcamera': 'ID_CAMERA_FIXED', 'focuscamera': 'ID_CAMERA_FOCUS',
    'freecamera': 'ID_CAMERA_FREE', 'add': 'ID_TABLE_ADD', 'insert': 'ID_TABLE_INSERT',
    'delete': 'ID_TABLE_DELETE',
}


def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def strip(names):
    glyphs = [glyph(n) for n in names if n is not None]
    return [[p for g in glyphs for p in g.px[y]] for y in range(H)]


def about_picture():
    c = Canvas(64, 48, (236, 240, 244))
    for x in range(64):  # ground line with a design slope
        y = 34 - x // 8
        for yy in range(y, 48):
            c.set(x, yy, (150, 120, 80) if yy > y + 2 else GREEN)
    c.rect(18, 18, 40, 27, DARK, YELLOW)  # machine body
    c.rect(24, 12, 32, 18, DARK, LIGHTBLUE)  # cab
    c.rect(6, 22, 17, 29, DARK, GREY)  # blade
    c.line(50, 4, 50, 20, DARK)  # mast
    c.circle(50, 4, 2, RED, RED)
    return c.px


def write_icon(path):
    size = 32
    c = Canvas(size, size, (0, 0, 0))
    c.circle(15.5, 15.5, 14, BLUE, LIGHTBLUE)
    c.rect(8, 14, 23, 21, DARK, YELLOW)
    c.rect(12, 9, 19, 14, DARK, WHITE)
    pixels = bytearray()
    for row in reversed(c.px):
        for r, g, b in row:
            pixels += bytes((b, g, r, 0 if (r, g, b) == (0, 0, 0) else 255))
    mask = bytes(((size + 31) // 32) * 4 * size)
    bih = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = bih + pixels + mask
    head = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), 22)
    with open(path, 'wb') as f:
        f.write(head + image)


def main():
    lines = ['// Tool bars of the main frame, one per kind of view. Written by make_toolbars.py.', '']
    for resource, names in TOOLBARS:
        file = 'toolbar_%s.bmp' % resource.replace('IDR_TOOLBAR_', '').replace('IDR_', '').lower()
        write_bmp(file, strip(names))
        lines.append('%s TOOLBAR 16, 15' % resource)
        lines.append('BEGIN')
        for n in names:
            lines.append('    SEPARATOR' if n is None else '    BUTTON %s' % COMMANDS[n])
        lines.append('END')
        lines.append('%s BITMAP "%s"' % (resource, file))
        lines.append('')
    with open('Toolbars.rc2', 'w') as f:
        f.write('\n'.join(lines))
    write_bmp('about.bmp', about_picture())
    write_icon('Velmora.ico')


if __name__ == '__main__':
    main()
