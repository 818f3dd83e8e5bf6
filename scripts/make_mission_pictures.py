#!/usr/bin/env python3
"""Writes the missions and sign-in pages' pictures into resources/ (scale 2): the finished and
unfinished timeline dots, the row arrows, the detail bubble, the "more" bar, the history button,
the signed-day mark and the reward placeholder.

Run it from anywhere: python3 scripts/make_mission_pictures.py
"""
import math
import os

import png_file

SUPER = 4
TEAL = (50, 192, 186)
GREY = (190, 190, 190)
ORANGE = (238, 164, 34)
WHITE = (255, 255, 255)


def draw(width, height, shader):
    """RGBA rows of a picture `width` x `height` pixels; shader(x, y) -> (r, g, b, a) or None."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPER):
                for sx in range(SUPER):
                    c = shader(x + (sx + 0.5) / SUPER, y + (sy + 0.5) / SUPER)
                    if c:
                        a = c[3] / 255.0 if len(c) > 3 else 1.0
                        for i in range(3):
                            acc[i] += c[i] * a
                        acc[3] += a
            n = SUPER * SUPER
            alpha = acc[3] / n
            if acc[3] > 0:
                row += [int(acc[i] / acc[3]) for i in range(3)] + [int(alpha * 255)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return width, height, rows


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def dot(colour, ring):
    def shade(x, y):
        r = math.hypot(x - 9, y - 9)
        if ring and 5.5 < r <= 9:
            return colour
        if not ring and r <= 9:
            return colour
        if ring and r <= 3.5:
            return colour
        return None
    return draw(18, 18, shade)


def chevron(points):
    def shade(x, y):
        for (a, b) in zip(points, points[1:]):
            if segment(x, y, a[0], a[1], b[0], b[1]) <= 1.6:
                return (170, 170, 170)
        return None
    return draw(24, 24, shade)


def bubble():
    def shade(x, y):
        # a small triangle pointing up, 40 x 16 pixels
        if y >= 2 and abs(x - 20) <= (y - 2) * 1.3:
            return (245, 245, 245)
        return None
    return draw(40, 16, shade)


def more_bar():
    def shade(x, y):
        for cx in (30, 44, 58):
            if math.hypot(x - cx, y - 12) <= 3.5:
                return (150, 150, 150)
        return None
    return draw(88, 24, shade)


def record():
    def shade(x, y):
        r = math.hypot(x - 21, y - 21)
        if 15.5 <= r <= 19:
            return WHITE
        if segment(x, y, 21, 21, 21, 11) <= 1.8 or segment(x, y, 21, 21, 28, 25) <= 1.8:
            return WHITE
        return None
    return draw(42, 42, shade)


def signed_mark():
    # a light tint over the day with a small check in its lower right corner
    def shade(x, y):
        if math.hypot(x - 68, y - 68) <= 16:
            if segment(x, y, 60, 68, 66, 74) <= 2.6 or segment(x, y, 66, 74, 77, 62) <= 2.6:
                return WHITE
            return TEAL
        return (226, 247, 245)
    return draw(90, 90, shade)


def award_placeholder():
    def shade(x, y):
        # a gift box: body, lid and ribbon
        if 20 <= x <= 100 and 48 <= y <= 104:
            if 54 <= x <= 66:
                return (230, 90, 80)
            return ORANGE
        if 14 <= x <= 106 and 34 <= y <= 48:
            if 54 <= x <= 66:
                return (230, 90, 80)
            return (246, 190, 80)
        if math.hypot(x - 48, y - 26) <= 9 or math.hypot(x - 72, y - 26) <= 9:
            return (230, 90, 80)
        return None
    return draw(120, 120, shade)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    pictures = {
        "mossion_finish": dot(TEAL, False),
        "mossion_unfinish": dot(GREY, True),
        "mossion_right": chevron([(9, 5), (16, 12), (9, 19)]),
        "mossion_down": chevron([(5, 9), (12, 16), (19, 9)]),
        "mission_bubble": bubble(),
        "mossion_more": more_bar(),
        "mission_record": record(),
        "sign_item_signed": signed_mark(),
        "sign_award_placeholder": award_placeholder(),
    }
    for name, (width, height, rows) in pictures.items():
        with open(os.path.join(out, name + "@2x.png"), "wb") as f:
            f.write(png_file.encode(width, height, rows))


if __name__ == "__main__":
    main()
