#!/usr/bin/env python3
"""Draws the games and tools pictures (Python's standard library only).

Into resources/: the tool grid's built-in icons (icon_tool_lock, icon_tool_unlock, the lock whose
state is not known icon_tool_lock_unknown, icon_tool_kick, icon_tool_server, icon_tool_scan), the game placeholder and the banner placeholder, the tools
tab's game-switch button (icon_switch_game), the server reminder's bells (serverReminder_bell,
serverReminder_unbell) and the activity sample row's picture homeScan (the scan mark on a teal tile).
Into services/seed/media/: each seed game's icon (square), its switch-list picture (wide) and its
tools-tab banner, and the pictures of the configured tools (recharge, shake, forum).
"""
import math
import os

from make_security_icons import capsule, circle, ring, rounded
from png_file import encode

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")
MEDIA = os.path.join(HERE, "..", "services", "seed", "media")

TEAL = (51, 194, 190)
GREY = (170, 170, 170)
WHITE = (255, 255, 255)

# Seed games: code, two colours of their art and the shape of their emblem.
GAMES = [
    ("rk7", (38, 70, 120), (130, 190, 230), "moon"),
    ("xy3", (70, 40, 110), (240, 150, 90), "star"),
    ("ql2", (30, 110, 90), (180, 230, 170), "leaf"),
    ("wt5", (120, 60, 30), (240, 200, 120), "sword"),
]


class Canvas:
    def __init__(self, w, h, background=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[list(background) for _ in range(w)] for _ in range(h)]

    def blend(self, x, y, colour, a):
        p = self.px[y][x]
        da = p[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i in range(3):
            p[i] = int(round((colour[i] * a + p[i] * da * (1 - a)) / oa))
        p[3] = int(round(oa * 255))

    def fill(self, inside, colour, alpha=1.0, box=None, samples=3):
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, alpha * hits / (samples * samples))

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = [int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)]
            for x in range(self.w):
                self.px[y][x] = c + [255]

    def save(self, path):
        with open(path, "wb") as out:
            out.write(encode(self.w, self.h, [[v for p in row for v in p] for row in self.px]))


def star(cx, cy, r):
    points = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return polygon(points)


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def emblem(c, kind, cx, cy, r, colour):
    box = (cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2)
    if kind == "moon":
        full, cut = circle(cx, cy, r), circle(cx + r * 0.45, cy - r * 0.25, r * 0.85)
        c.fill(lambda x, y: full(x, y) and not cut(x, y), colour, box=box)
    elif kind == "star":
        c.fill(star(cx, cy, r), colour, box=box)
    elif kind == "leaf":
        a, b = circle(cx - r * 0.4, cy + r * 0.4, r), circle(cx + r * 0.4, cy - r * 0.4, r)
        c.fill(lambda x, y: a(x, y) and b(x, y), colour, box=box)
    else:
        c.fill(capsule(cx - r * 0.7, cy + r * 0.7, cx + r * 0.7, cy - r * 0.7, r * 0.28), colour, box=box)
        c.fill(capsule(cx - r * 0.55, cy + r * 0.15, cx - r * 0.15, cy + r * 0.55, r * 0.28), colour, box=box)


def game_pictures():
    for code, dark, light, kind in GAMES:
        icon = Canvas(120, 120)
        icon.fill(rounded(0, 0, 120, 120, 22), dark, samples=2)
        icon.fill(circle(60, 60, 44), light, alpha=0.35)
        emblem(icon, kind, 60, 60, 32, light)
        icon.save(os.path.join(MEDIA, "game-%s.png" % code))

        wide = Canvas(200, 100)
        wide.gradient(dark, tuple(int(d * 0.6 + l * 0.4) for d, l in zip(dark, light)))
        for i, (x, y, r) in enumerate([(30, 80, 40), (170, 20, 30), (120, 95, 22)]):
            wide.fill(circle(x, y, r), light, alpha=0.18 + 0.06 * i, samples=1)
        emblem(wide, kind, 100, 50, 30, light)
        wide.save(os.path.join(MEDIA, "game-%s-wide.png" % code))

        banner = Canvas(750, 300)
        banner.gradient(dark, tuple(int(d * 0.5 + l * 0.5) for d, l in zip(dark, light)))
        for x, y, r, a in [(80, 260, 150, 0.16), (640, 40, 120, 0.14), (420, 300, 90, 0.12), (300, 20, 50, 0.1)]:
            banner.fill(circle(x, y, r), light, alpha=a, box=(x - r, y - r, x + r, y + r), samples=1)
        emblem(banner, kind, 600, 150, 80, light)
        banner.fill(rounded(60, 120, 360, 136, 8), WHITE, alpha=0.85, box=(60, 120, 360, 136), samples=1)
        banner.fill(rounded(60, 152, 260, 164, 6), WHITE, alpha=0.6, box=(60, 152, 260, 164), samples=1)
        banner.save(os.path.join(MEDIA, "game-%s-banner.png" % code))


def tool_icon(name, draw, folder=RESOURCES, suffix="@2x.png"):
    c = Canvas(56, 56)
    draw(c)
    c.save(os.path.join(folder, name + suffix))


def padlock(c, colour, open_):
    if open_:
        c.fill(lambda x, y: y <= 24 and ring(34, 22, 10, 4)(x, y), colour)
        c.fill(capsule(42, 22, 42, 26, 4), colour)
    else:
        c.fill(lambda x, y: y <= 24 and ring(28, 22, 10, 4)(x, y), colour)
        c.fill(capsule(20, 22, 20, 27, 4), colour)
        c.fill(capsule(36, 22, 36, 27, 4), colour)
    c.fill(rounded(14, 26, 42, 48, 5), colour)
    c.fill(circle(28, 35, 3.5), WHITE)
    c.fill(capsule(28, 35, 28, 42, 3), WHITE)


def padlock_unknown(c):
    """A pale closed padlock with three dots for a keyhole: neither locked nor open."""
    pale = (214, 214, 214)
    c.fill(lambda x, y: y <= 24 and ring(28, 22, 10, 4)(x, y), pale)
    c.fill(capsule(20, 22, 20, 27, 4), pale)
    c.fill(capsule(36, 22, 36, 27, 4), pale)
    c.fill(rounded(14, 26, 42, 48, 5), pale)
    for x in (20, 28, 36):
        c.fill(circle(x, 37, 2.6), WHITE)


def kick(c):
    c.fill(circle(22, 16, 8), TEAL)
    c.fill(rounded(10, 27, 34, 48, 9), TEAL)
    c.fill(capsule(36, 26, 48, 38, 4), TEAL)
    c.fill(capsule(36, 38, 48, 26, 4), TEAL)


def server(c):
    for i in range(3):
        c.fill(rounded(10, 8 + 14 * i, 46, 19 + 14 * i, 3), TEAL)
        c.fill(circle(38, 13.5 + 14 * i, 2.2), WHITE)
        c.fill(capsule(15, 13.5 + 14 * i, 26, 13.5 + 14 * i, 2), WHITE)


def scan(c):
    for (ax, ay, bx, by) in [(8, 8, 20, 8), (8, 8, 8, 20), (48, 8, 36, 8), (48, 8, 48, 20),
                             (8, 48, 20, 48), (8, 48, 8, 36), (48, 48, 36, 48), (48, 48, 48, 36)]:
        c.fill(capsule(ax, ay, bx, by, 4), TEAL)
    c.fill(capsule(12, 28, 44, 28, 3), TEAL)


def home_scan():
    # 51 pt: the scan mark in white on a rounded teal tile.
    c = Canvas(102, 102)
    c.fill(rounded(0, 0, 102, 102, 18), TEAL)
    for (ax, ay, bx, by) in [(24, 24, 42, 24), (24, 24, 24, 42), (78, 24, 60, 24), (78, 24, 78, 42),
                             (24, 78, 42, 78), (24, 78, 24, 60), (78, 78, 60, 78), (78, 78, 78, 60)]:
        c.fill(capsule(ax, ay, bx, by, 6), WHITE)
    c.fill(capsule(30, 51, 72, 51, 4), WHITE)
    c.save(os.path.join(RESOURCES, "homeScan@2x.png"))


def recharge(c):
    c.fill(circle(28, 28, 20), (240, 170, 50))
    c.fill(capsule(21, 18, 28, 27, 3.5), WHITE)
    c.fill(capsule(35, 18, 28, 27, 3.5), WHITE)
    c.fill(capsule(28, 27, 28, 40, 3.5), WHITE)
    c.fill(capsule(21, 30, 35, 30, 3), WHITE)


def shake(c):
    c.fill(rounded(18, 8, 38, 48, 5), (230, 90, 90))
    c.fill(rounded(21, 13, 35, 40, 2), WHITE)
    for s in (-1, 1):
        c.fill(lambda x, y, s=s: ring(28, 28, 24, 3)(x, y) and abs(y - 28) < 10 and (x - 28) * s > 0, (230, 90, 90))


def forum(c):
    c.fill(rounded(6, 10, 44, 38, 8), (90, 140, 220))
    c.fill(polygon([(14, 36), (24, 36), (12, 48)]), (90, 140, 220))
    for i in range(3):
        c.fill(circle(16 + 9 * i, 24, 3), WHITE)


def switch_game(c):
    # Two arrows passing each other, white for the transparent bar over the game picture.
    c.fill(capsule(8, 16, 34, 16, 2.5), WHITE)
    c.fill(polygon([(30, 9), (40, 16), (30, 23)]), WHITE)
    c.fill(capsule(10, 28, 36, 28, 2.5), WHITE)
    c.fill(polygon([(14, 21), (4, 28), (14, 35)]), WHITE)


def bell(c, colour, crossed):
    c.fill(circle(22, 8, 3), colour)
    c.fill(lambda x, y: 9 <= y <= 31 and abs(x - 22) <= 7 + (y - 9) * 0.35, colour)
    c.fill(rounded(8, 29, 36, 34, 2.5), colour)
    c.fill(circle(22, 37, 3.5), colour)
    if crossed:
        c.fill(capsule(8, 6, 37, 38, 2), WHITE)
        c.fill(capsule(6, 9, 35, 40, 2), colour)


def reminder_icons():
    for name, colour, crossed in (("serverReminder_bell", TEAL, False), ("serverReminder_unbell", GREY, True)):
        c = Canvas(44, 44)
        bell(c, colour, crossed)
        c.save(os.path.join(RESOURCES, name + "@2x.png"))


def placeholders():
    c = Canvas(120, 120, (238, 238, 238, 255))
    emblem(c, "star", 60, 60, 26, (210, 210, 210))
    c.save(os.path.join(RESOURCES, "game_placeholder@2x.png"))
    b = Canvas(375, 130, (230, 232, 235, 255))
    b.fill(rounded(157, 40, 217, 90, 6), (205, 208, 212), box=(157, 40, 217, 90))
    b.fill(polygon([(165, 82), (182, 60), (195, 74), (203, 66), (210, 82)]), WHITE, box=(160, 55, 212, 85))
    b.fill(circle(172, 52, 4), WHITE, box=(166, 46, 178, 58))
    b.save(os.path.join(RESOURCES, "video_new_item_placeholder@2x.png"))


def main():
    tool_icon("icon_tool_lock", lambda c: padlock(c, TEAL, False))
    tool_icon("icon_tool_unlock", lambda c: padlock(c, GREY, True))
    tool_icon("icon_tool_lock_unknown", padlock_unknown)
    tool_icon("icon_tool_kick", kick)
    tool_icon("icon_tool_server", server)
    tool_icon("icon_tool_scan", scan)
    tool_icon("tool-recharge", recharge, MEDIA, ".png")
    tool_icon("tool-shake", shake, MEDIA, ".png")
    tool_icon("tool-forum", forum, MEDIA, ".png")
    c = Canvas(44, 44)
    switch_game(c)
    c.save(os.path.join(RESOURCES, "icon_switch_game@2x.png"))
    reminder_icons()
    placeholders()
    home_scan()
    game_pictures()


if __name__ == "__main__":
    main()
