#!/usr/bin/env python3
"""Draws the personal tab's pictures (Python's standard library only) into resources/.

The header's backdrop (icon_person_blur), the menu rows' icons (a white glyph on a coloured
round tile; their arrow mossion_right comes from make_mission_pictures.py), the older personal
page's grid icons (the same glyphs on a 40-point rounded square, "<name>_old"), the header's
setting and information buttons (icon_navigation_bar_setting, icon_data) and the message
centre's white icon (icon_msg_center_white.png), each at @2x.
"""
import math
import os

from make_game_pictures import Canvas, polygon, star
from make_security_icons import capsule, circle, ring, rounded

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")
WHITE = (255, 255, 255)


def out(name):
    return os.path.join(RESOURCES, name)


def tile(colour, glyph):
    c = Canvas(40, 40)
    c.fill(circle(20, 20, 19.5), colour)
    glyph(c)
    return c


class Doubled(Canvas):
    """An 80-pixel canvas that the 40-pixel glyphs draw on at twice their size."""

    def __init__(self):
        super().__init__(80, 80)

    def fill(self, inside, colour, alpha=1.0, box=None, samples=3):
        big = None if box is None else tuple(v * 2 for v in box)
        super().fill(lambda x, y: inside(x / 2, y / 2), colour, alpha, big, samples)


def grid_tile(colour, glyph):
    c = Doubled()
    c.fill(rounded(0.5, 0.5, 39.5, 39.5, 9), colour)
    glyph(c)
    return c


def person(c):
    c.fill(circle(20, 14, 6), WHITE)
    c.fill(lambda x, y: y > 23 and y < 31 and circle(20, 33, 11)(x, y), WHITE)


def check(c):
    c.fill(capsule(12, 20, 18, 26, 2.6), WHITE)
    c.fill(capsule(18, 26, 29, 14, 2.6), WHITE)


def flag(c):
    c.fill(capsule(13, 10, 13, 31, 2.2), WHITE)
    c.fill(polygon([(14, 10), (29, 14), (14, 20)]), WHITE)


def channel(c):
    for y in (13, 20, 27):
        c.fill(capsule(12, y, 28, y, 2), WHITE)


def post(c):
    c.fill(rounded(11, 10, 29, 30, 3), WHITE)
    for y in (16, 21, 26):
        c.fill(capsule(15, y, 25, y, 1.2), (0, 0, 0), 0.25)


def bubble(c):
    c.fill(rounded(10, 11, 30, 26, 5), WHITE)
    c.fill(polygon([(14, 25), (14, 31), (20, 25)]), WHITE)


def heart(c):
    a, b = circle(15.5, 17, 5), circle(24.5, 17, 5)
    tri = polygon([(10.8, 18.5), (29.2, 18.5), (20, 29)])
    c.fill(lambda x, y: a(x, y) or b(x, y) or tri(x, y), WHITE)


def envelope(c):
    c.fill(rounded(10, 13, 30, 28, 2), WHITE)
    c.fill(capsule(11, 14, 20, 21, 1.3), (0, 0, 0), 0.25)
    c.fill(capsule(29, 14, 20, 21, 1.3), (0, 0, 0), 0.25)


def gift(c):
    c.fill(rounded(11, 18, 29, 30, 1.5), WHITE)
    c.fill(rounded(10, 14, 30, 18, 1), WHITE)
    c.fill(lambda x, y: 19 <= x <= 21 and 14 <= y <= 30, (0, 0, 0), 0.25)


def favourite(c):
    c.fill(star(20, 20.5, 10), WHITE)


def palette(c):
    c.fill(circle(20, 20, 10), WHITE)
    for cx, cy, col in ((16, 16, (229, 89, 87)), (23, 15, (56, 191, 187)), (25, 22, (240, 180, 60))):
        c.fill(circle(cx, cy, 2.2), col)


def draft(c):
    c.fill(rounded(11, 10, 27, 30, 2.5), WHITE)
    c.fill(capsule(19, 27, 29, 15, 2), (60, 60, 60), 0.6)


ROWS = [
    ("icon_account_manager", (89, 146, 230), person),
    ("icon_sign-in", (240, 150, 60), check),
    ("icon_mission", (238, 104, 88), flag),
    ("icon_my_channel", (56, 191, 187), channel),
    ("icon_my_tweet", (110, 150, 230), post),
    ("my_comments", (90, 190, 120), bubble),
    ("my_appreciations", (236, 96, 128), heart),
    ("icon_user_message", (70, 160, 220), envelope),
    ("icon_my_favorites", (245, 180, 50), favourite),
    ("icon_my_skin", (170, 120, 220), palette),
    ("icon_draft_box", (140, 150, 165), draft),
]


def backdrop():
    c = Canvas(750, 300)
    top, bottom = (150, 214, 222), (236, 242, 246)
    for y in range(c.h):
        t = y / (c.h - 1)
        for x in range(c.w):
            wave = 0.06 * math.sin(x / 70.0 + y / 55.0)
            k = min(1.0, max(0.0, t + wave))
            c.px[y][x] = [int(top[i] + (bottom[i] - top[i]) * k) for i in range(3)] + [255]
    for cx, cy, r, a in ((120, 80, 90, 0.18), (620, 60, 120, 0.15), (420, 230, 110, 0.12)):
        c.fill(circle(cx, cy, r), WHITE, a, box=(cx - r, cy - r, cx + r, cy + r), samples=1)
    return c


def gear(colour):
    c = Canvas(40, 40)
    teeth = []
    for i in range(8):
        a = i * math.pi / 4
        teeth.append(capsule(20 + 10 * math.cos(a), 20 + 10 * math.sin(a), 20 + 16 * math.cos(a), 20 + 16 * math.sin(a), 3.2))
    body = ring(20, 20, 9.5, 5)
    c.fill(lambda x, y: body(x, y) or any(t(x, y) for t in teeth) and not circle(20, 20, 5)(x, y), colour)
    return c


def data_button(colour):
    c = Canvas(80, 34)
    c.fill(rounded(1, 1, 79, 33, 16), colour, 0.9)
    c.fill(rounded(18, 8, 34, 26, 2), WHITE)
    for y in (13, 17, 21):
        c.fill(capsule(21, y, 31, y, 1), colour)
    c.fill(capsule(42, 12, 62, 12, 1.6), WHITE)
    c.fill(capsule(42, 22, 56, 22, 1.6), WHITE)
    return c


def message_centre():
    c = Canvas(40, 40)
    c.fill(rounded(6, 10, 34, 30, 3), WHITE)
    c.fill(capsule(8, 12, 20, 21, 1.6), (0, 0, 0), 0.3)
    c.fill(capsule(32, 12, 20, 21, 1.6), (0, 0, 0), 0.3)
    return c


# The older personal page's grid: its rows' glyphs, and the gift bags'.
GRID = ["icon_account_manager", "icon_my_channel", "icon_my_tweet", "my_comments", "my_appreciations",
        "icon_user_message", "icon_my_favorites"]


def main():
    for name, colour, glyph in ROWS:
        tile(colour, glyph).save(out(name + "@2x.png"))
        if name in GRID:
            grid_tile(colour, glyph).save(out(name + "_old@2x.png"))
    grid_tile((240, 110, 100), gift).save(out("icon_bag_old@2x.png"))
    backdrop().save(out("icon_person_blur@2x.png"))
    gear((90, 90, 90)).save(out("icon_navigation_bar_setting@2x.png"))
    data_button((56, 191, 187)).save(out("icon_data@2x.png"))
    message_centre().save(out("icon_msg_center_white@2x.png"))


if __name__ == "__main__":
    main()
