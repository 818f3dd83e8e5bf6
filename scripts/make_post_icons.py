#!/usr/bin/env python3
"""Writes the pictures of the post display pieces into resources/ (scale 2):

  icon_like_tweet@2x.png           14 x 14 pt  grey heart outline (the bar's like count)
  icon_reply_tweet@2x.png          14 x 14 pt  grey speech bubble outline (the comment count)
  icon_feed_type_activity@2x.png   15 x 15 pt  orange flag (the "活动" band)
  icon_feed_type_recoment@2x.png   15 x 15 pt  teal star (the "推荐" band)
  icon_feed_type_ad@2x.png         15 x 15 pt  grey rounded "AD" box (the "广告" band)
  voive_insize@2x.png              30 x 30 pt  light teal rounded bubble (stretched, caps 7)
  voice_1@2x.png .. voice_3@2x.png 16 x 16 pt  teal speaker with one to three sound arcs
  url@2x.png, tab@2x.png, channel@2x.png, tweet@2x.png
                                   16 x 16 pt  link-blue chip icons: a chain link, a tab
                                               strip, a hash sign and a page

Run it from anywhere: python3 scripts/make_post_icons.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_media_icons import TEAL, png, render, segment_distance, in_triangle  # noqa: E402

GREY = (136, 136, 136)
LINK = (82, 126, 173)
ORANGE = (240, 140, 40)
BUBBLE = (226, 246, 245)
BORDER = (170, 225, 222)


def heart(x, y, s):
    u, v = x / s * 2 - 1, 1 - y / s * 2 - 0.1
    f = (u * u + v * v - 0.55) ** 3 - u * u * v ** 3 * 1.2
    return f <= 0


def ring_shape(inside, width):
    def shade(x, y):
        if inside(x, y) and not all(inside(x + dx, y + dy) for dx, dy in
                                    ((width, 0), (-width, 0), (0, width), (0, -width))):
            return (*GREY, 1.0)
        return None
    return shade


def rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return math.hypot(x - cx, y - cy) <= radius


def like(x, y):
    return ring_shape(lambda a, b: heart(a, b, 28), 2.6)(x, y)


def reply(x, y):
    def inside(a, b):
        return rounded(a, b, 3, 4, 25, 20, 5) or in_triangle(a, b, (7, 19), (7, 26), (14, 19))
    return ring_shape(inside, 2.4)(x, y)


def flag(x, y):
    if segment_distance(x, y, 7, 5, 7, 26) <= 1.6:
        return (*ORANGE, 1.0)
    if in_triangle(x, y, (8, 5), (25, 10), (8, 16)):
        return (*ORANGE, 1.0)
    return None


def star(x, y):
    c, outer, inner = 15, 13, 5.5
    points = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        points.append((c + r * math.cos(a), c + r * math.sin(a)))
    for k in range(10):
        if in_triangle(x, y, (c, c), points[k], points[(k + 1) % 10]):
            return (*TEAL, 1.0)
    return None


def ad(x, y):
    if not rounded(x, y, 2, 6, 28, 24, 4):
        return None
    glyph = (segment_distance(x, y, 7, 20, 10.5, 10) <= 1.3 or segment_distance(x, y, 10.5, 10, 14, 20) <= 1.3 or
             segment_distance(x, y, 8.5, 16, 12.5, 16) <= 1.2 or segment_distance(x, y, 17, 10, 17, 20) <= 1.3 or
             abs(math.hypot((x - 17) * 0.9, y - 15) - 5) <= 1.3 and x >= 17)
    return (255, 255, 255, 1.0) if glyph else (*GREY, 1.0)


def bubble(x, y):
    if not rounded(x, y, 0.5, 0.5, 59.5, 59.5, 12):
        return None
    if rounded(x, y, 2.5, 2.5, 57.5, 57.5, 10):
        return (*BUBBLE, 1.0)
    return (*BORDER, 1.0)


def speaker(arcs):
    def shade(x, y):
        if in_triangle(x, y, (4, 13), (14, 6), (14, 26)) or in_triangle(x, y, (4, 13), (14, 26), (4, 19)):
            return (*TEAL, 1.0)
        d = math.hypot(x - 12, y - 16)
        angle = abs(math.atan2(y - 16, x - 12))
        for k in range(arcs):
            if angle <= 0.75 and abs(d - (8 + 6 * k)) <= 1.4:
                return (*TEAL, 1.0)
        return None
    return shade


def chain(x, y):
    for cx, cy in ((11, 21), (21, 11)):
        u, v = (x - cx + y - cy) / math.sqrt(2), (x - cx - (y - cy)) / math.sqrt(2)
        inside = abs(u) <= 7.5 and abs(v) <= 3.6
        hole = abs(u) <= 4.8 and abs(v) <= 1.2
        if inside and not hole:
            return (*LINK, 1.0)
    return None


def tabs(x, y):
    if 4 <= x <= 28 and 11 <= y <= 27 and not (6.5 <= x <= 25.5 and 13.5 <= y <= 24.5):
        return (*LINK, 1.0)
    if 4 <= x <= 14 and 6 <= y <= 12:
        return (*LINK, 1.0)
    if 16 <= x <= 26 and 8 <= y <= 11:
        return (*LINK, 0.6)
    return None


def hash_sign(x, y):
    for a, b, c, d in ((12, 4, 9, 28), (22, 4, 19, 28), (4, 11.5, 28, 11.5), (4, 20.5, 28, 20.5)):
        if segment_distance(x, y, a, b, c, d) <= 1.6:
            return (*LINK, 1.0)
    return None


def page(x, y):
    if not (6 <= x <= 26 and 3 <= y <= 29):
        return None
    if not (8.5 <= x <= 23.5 and 5.5 <= y <= 26.5):
        return (*LINK, 1.0)
    for line in (10, 15, 20):
        if 11 <= x <= 21 and abs(y - line) <= 1:
            return (*LINK, 1.0)
    return None


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    pictures = {
        "icon_like_tweet@2x.png": (28, like),
        "icon_reply_tweet@2x.png": (28, reply),
        "icon_feed_type_activity@2x.png": (30, flag),
        "icon_feed_type_recoment@2x.png": (30, star),
        "icon_feed_type_ad@2x.png": (30, ad),
        "voive_insize@2x.png": (60, bubble),
        "url@2x.png": (32, chain),
        "tab@2x.png": (32, tabs),
        "channel@2x.png": (32, hash_sign),
        "tweet@2x.png": (32, page),
    }
    for k in (1, 2, 3):
        pictures["voice_%d@2x.png" % k] = (32, speaker(k))
    for name, (size, shade) in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(size, size, render(size, size, shade)))


if __name__ == "__main__":
    main()
