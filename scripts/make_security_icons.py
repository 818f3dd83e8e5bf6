#!/usr/bin/env python3
"""Draws the security pages' pictures into resources/ (the @2x files).

Shapes filled with 4x4 supersampling; Python's standard library only, so the pictures can
be made again anywhere: the game lock, the protection switch (off and on), the tips mark,
the protection guide, the protection switch whose state is not known (its knob in the middle), the account lock, the unbind mark, the scan line, the digit tile and
the computer of the QR-code confirmation.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources")
TEAL = (13, 210, 203)
GREY = (153, 153, 153)
WHITE = (255, 255, 255)
DARK = (51, 51, 51)


def write_png(path, width, height, pixels):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixels[y][x])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


class Canvas:
    """Coordinates in points; the picture is drawn at scale 2."""

    def __init__(self, width, height, scale=2):
        self.w, self.h, self.s = int(width * scale), int(height * scale), scale
        self.px = [[[0, 0, 0, 0] for _ in range(self.w)] for _ in range(self.h)]

    def fill(self, inside, colour, alpha=1.0, samples=4):
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        px = (x + (sx + 0.5) / samples) / self.s
                        py = (y + (sy + 0.5) / samples) / self.s
                        if inside(px, py):
                            hits += 1
                if hits:
                    a = alpha * hits / (samples * samples)
                    self.blend(x, y, colour, a)

    def blend(self, x, y, colour, a):
        p = self.px[y][x]
        da = p[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i in range(3):
            p[i] = int(round((colour[i] * a + p[i] * da * (1 - a)) / oa))
        p[3] = int(round(oa * 255))

    def save(self, name):
        write_png(os.path.join(OUT, name + "@2x.png"), self.w, self.h, self.px)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def capsule(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def arch(cx, cy, r, width):
    """The upper half of a ring (a shackle)."""
    base = ring(cx, cy, r, width)
    return lambda x, y: y <= cy and base(x, y)


def padlock(c, x, y, size, body, hole):
    s = size / 36.0
    c.fill(arch(x + 18 * s, y + 15 * s, 9 * s, 3.2 * s), body)
    c.fill(capsule(x + 10.6 * s, y + 15 * s, x + 10.6 * s, y + 18 * s, 3.2 * s), body)
    c.fill(capsule(x + 25.4 * s, y + 15 * s, x + 25.4 * s, y + 18 * s, 3.2 * s), body)
    c.fill(rounded(x + 6 * s, y + 17 * s, x + 30 * s, y + 34 * s, 3.5 * s), body)
    c.fill(circle(x + 18 * s, y + 24 * s, 2.6 * s), hole)
    c.fill(capsule(x + 18 * s, y + 24 * s, x + 18 * s, y + 29 * s, 2.2 * s), hole)


def game_lock():
    c = Canvas(36, 36)
    c.fill(circle(18, 18, 18), TEAL)
    padlock(c, 7, 6, 22, WHITE, TEAL)
    c.save("icon_game_lock")


def protect_switch(on):
    c = Canvas(46, 28)
    c.fill(rounded(1, 1, 45, 27, 13), WHITE if on else (255, 255, 255), 1.0 if on else 0.35)
    c.fill(circle(32 if on else 14, 14, 11), TEAL if on else WHITE)
    c.save("icon_gameprotect_on" if on else "icon_gameprotect_off")


def protect_switch_unknown():
    c = Canvas(46, 28)
    c.fill(rounded(1, 1, 45, 27, 13), WHITE, 0.35)
    c.fill(circle(23, 14, 11), WHITE, 0.75)
    c.save("icon_gameprotect_unknown")


def tips():
    c = Canvas(14, 14)
    c.fill(circle(7, 7, 6.5), (240, 160, 40))
    c.fill(circle(7, 4, 1.2), WHITE)
    c.fill(capsule(7, 6.5, 7, 10.5, 2), WHITE)
    c.save("icon_gameprotect_tips")


def guide():
    c = Canvas(300, 136)
    # A phone with the strip's switch, an arrow up to it, and the lock it turns on.
    c.fill(rounded(40, 10, 120, 130, 12), WHITE)
    c.fill(rounded(48, 24, 112, 40, 3), TEAL)
    c.fill(rounded(92, 27, 108, 37, 5), WHITE)
    c.fill(circle(103, 32, 4), TEAL)
    for i in range(4):
        c.fill(rounded(50, 52 + 16 * i, 110, 60 + 16 * i, 3), (225, 225, 225))
    c.fill(capsule(150, 70, 200, 70, 5), TEAL)
    c.fill(capsule(200, 70, 188, 58, 5), TEAL)
    c.fill(capsule(200, 70, 188, 82, 5), TEAL)
    c.fill(circle(250, 70, 36), TEAL)
    padlock(c, 232, 50, 36, WHITE, TEAL)
    c.save("icon_gameprotect_guide")


def lock_account():
    c = Canvas(32, 32)
    c.fill(circle(16, 16, 16), (250, 140, 60))
    c.fill(circle(13, 11, 5), WHITE)
    c.fill(rounded(5, 18, 21, 27, 5), WHITE)
    padlock(c, 17, 14, 13, WHITE, (250, 140, 60))
    c.save("icon_lock_account")


def unbind():
    c = Canvas(32, 32)
    c.fill(circle(16, 16, 16), (240, 90, 90))
    c.fill(capsule(8, 20, 13, 15, 5), WHITE)
    c.fill(capsule(19, 17, 24, 12, 5), WHITE)
    c.fill(capsule(14, 9, 15, 12, 1.6), WHITE)
    c.fill(capsule(18, 20, 17, 23, 1.6), WHITE)
    c.save("icon_unbind")


def scan_line():
    c = Canvas(200, 2)
    c.fill(lambda x, y: True, TEAL, 1.0)
    for y in range(c.h):
        for x in range(c.w):
            t = x / (c.w - 1)
            c.px[y][x][3] = int(255 * math.sin(math.pi * t))
    c.save("zbarline")


def digit_tile():
    c = Canvas(40, 40)
    c.fill(rounded(0, 0, 40, 40, 5), (235, 235, 235))
    c.fill(rounded(1, 1, 39, 39, 4), WHITE)
    c.save("icon_dynamic_number")


def computer():
    c = Canvas(90, 90)
    c.fill(rounded(8, 14, 82, 64, 5), DARK)
    c.fill(rounded(12, 18, 78, 60, 2), TEAL)
    c.fill(rounded(38, 64, 52, 74, 1), DARK)
    c.fill(rounded(26, 73, 64, 78, 2.5), DARK)
    padlock(c, 35, 24, 20, WHITE, TEAL)
    c.save("icon_scan_computer")


if __name__ == "__main__":
    game_lock()
    protect_switch(False)
    protect_switch(True)
    protect_switch_unknown()
    tips()
    guide()
    lock_account()
    unbind()
    scan_line()
    digit_tile()
    computer()
