#!/usr/bin/env python3
"""Writes the community tab's and the channel page's pictures into resources/ (scale 2):

  icon_search_white@2x.png         20 x 20 pt  white magnifying glass (the home search bar)
  icon_channel_hot@2x.png          14 x 14 pt  orange flame (the channel's hot count)
  icon_announce@2x.png             36 x 14 pt  orange rounded tag with a white loudspeaker
  icon_top@2x.png                  36 x 14 pt  teal rounded tag with a white pin-to-top arrow
  icon_navigation_bar_more@2x.png  22 x 22 pt  three dots in a row (bar button: only its shape counts)
  icon_publish_tweet@2x.png        22 x 22 pt  a pencil over a line (likewise)
  icon_change_tweet@2x.png         16 x 16 pt  teal turning arrows (the menu's "change" line)
  icon_create_channel@2x.png       16 x 16 pt  teal ring with a plus (the menu's "create" line)
  icon_category_filter@2x.png      22 x 22 pt  a funnel (the ranking's category bar button: its shape counts)

Run it from anywhere: python3 scripts/make_community_icons.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_media_icons import TEAL, WHITE, png, render, segment_distance, in_triangle  # noqa: E402

ORANGE = (240, 140, 40)
DARK = (51, 51, 51)


def rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return math.hypot(x - cx, y - cy) <= radius


def search(x, y):
    if abs(math.hypot(x - 17, y - 17) - 10) <= 1.8:
        return (*WHITE, 1.0)
    if segment_distance(x, y, 24.5, 24.5, 33, 33) <= 2.2:
        return (*WHITE, 1.0)
    return None


def flame(x, y):
    # a drop with its point up: a disc at the bottom merged into a triangle, and a light heart
    body = math.hypot(x - 14, y - 18) <= 8 or in_triangle(x, y, (6.6, 15), (21.4, 15), (15, 2))
    if not body:
        return None
    if math.hypot(x - 14, y - 20.5) <= 3.6 or in_triangle(x, y, (10.8, 19.5), (17.2, 19.5), (14.5, 12)):
        return (255, 206, 120, 1.0)
    return (*ORANGE, 1.0)


def tag(colour, glyph):
    def shade(x, y):
        if not rounded(x, y, 0.5, 0.5, 71.5, 27.5, 5):
            return None
        return (*WHITE, 1.0) if glyph(x, y) else (*colour, 1.0)
    return shade


def loudspeaker(x, y):
    # a horn opening to the right, with two sound lines, centred in the tag
    if 22 <= x <= 28 and 10.5 <= y <= 17.5:
        return True
    if in_triangle(x, y, (27, 10.5), (38, 4.5), (38, 23.5)) or in_triangle(x, y, (27, 10.5), (38, 23.5), (27, 17.5)):
        return True
    d = math.hypot(x - 38, y - 14)
    return x > 40 and (abs(d - 5) <= 1.1 or abs(d - 9.5) <= 1.1) and abs(y - 14) <= 0.75 * (x - 38)


def pin_top(x, y):
    if 26 <= x <= 46 and 4 <= y <= 6.5:
        return True
    if in_triangle(x, y, (36, 8), (27, 16.5), (45, 16.5)):
        return True
    return 33.5 <= x <= 38.5 and 16 <= y <= 24


def dots(x, y):
    for cx in (11, 22, 33):
        if math.hypot(x - cx, y - 22) <= 3.4:
            return (*WHITE, 1.0)
    return None


def pencil(x, y):
    # the pencil's body along the diagonal, a point at the lower left and a line under it
    if segment_distance(x, y, 17, 27, 33, 11) <= 4:
        return (*WHITE, 1.0)
    if in_triangle(x, y, (13.9, 24.2), (19.8, 30.1), (10, 34)):
        return (*WHITE, 1.0)
    if 22 <= x <= 38 and 33 <= y <= 36:
        return (*WHITE, 1.0)
    return None


def turning(x, y):
    d = math.hypot(x - 16, y - 16)
    angle = math.degrees(math.atan2(y - 16, x - 16)) % 360
    if abs(d - 10) <= 1.7 and not (170 <= angle <= 210 or 350 <= angle or angle <= 30):
        return (*TEAL, 1.0)
    # arrow heads at the gaps' ends
    if in_triangle(x, y, (20, 4), (28, 5), (24, 13)) or in_triangle(x, y, (12, 28), (4, 27), (8, 19)):
        return (*TEAL, 1.0)
    return None


def create(x, y):
    if abs(math.hypot(x - 16, y - 16) - 12.5) <= 1.6:
        return (*TEAL, 1.0)
    if (abs(x - 16) <= 1.6 and abs(y - 16) <= 7) or (abs(y - 16) <= 1.6 and abs(x - 16) <= 7):
        return (*TEAL, 1.0)
    return None


def funnel(x, y):
    # a wide cup narrowing to a short spout
    if in_triangle(x, y, (7, 9), (37, 9), (22, 25)):
        return (*WHITE, 1.0)
    if 19 <= x <= 25 and 22 <= y <= 36:
        return (*WHITE, 1.0)
    return None


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    pictures = {
        "icon_search_white@2x.png": (40, 40, search),
        "icon_channel_hot@2x.png": (28, 28, flame),
        "icon_announce@2x.png": (72, 28, tag(ORANGE, loudspeaker)),
        "icon_top@2x.png": (72, 28, tag(TEAL, pin_top)),
        "icon_navigation_bar_more@2x.png": (44, 44, dots),
        "icon_publish_tweet@2x.png": (44, 44, pencil),
        "icon_change_tweet@2x.png": (32, 32, turning),
        "icon_create_channel@2x.png": (32, 32, create),
        "icon_category_filter@2x.png": (44, 44, funnel),
    }
    for name, (width, height, shade) in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(width, height, render(width, height, shade)))


if __name__ == "__main__":
    main()
