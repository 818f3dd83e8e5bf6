#!/usr/bin/env python3
"""Writes the pictures of the comment bar and the draft box into resources/ (scale 2):

  tweetCommentInputView_more@2x.png       33 x 40 pt  grey ring with a plus (the more button)
  tweetCommentInputView_more_sel@2x.png   33 x 40 pt  the same in teal (selected)
  tweetCommentInputView_emoji@2x.png      33 x 40 pt  grey smiling face (the emoticon button)
  tweetCommentInputView_emoji_sel@2x.png  33 x 40 pt  the same in teal (selected)
  tweetCommentInputView_image@2x.png      80 x 80 pt  light rounded card with a grey picture
  tweetCommentInputView_voice@2x.png      80 x 80 pt  light rounded card with a grey microphone
  icon_draft_box_record@2x.png            23 x 23 pt  white microphone (over a draft's thumbnail)
  icon_draft_box_unselect@2x.png          21 x 21 pt  light grey ring (a draft not chosen)
  icon_trash@2x.png                       18 x 18 pt  grey waste bin (the delete bar)
  my_collections_trash@2x.png             18 x 18 pt  the bin in the darker grey of the bookmarks'
                                                      delete bar title
  icon_clearall_navigation_bar@2x.png     22 x 22 pt  the bin in dark grey (the watch history's
                                                      clear-all button in the navigation bar)
  icon_good_sparkle@2x.png                10 x 10 pt  orange spark (the like button's burst)

Run it from anywhere: python3 scripts/make_publishing_icons.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_media_icons import TEAL, WHITE, microphone, png, render, in_triangle  # noqa: E402

GREY = (150, 150, 150)
BIN = (148, 148, 148)
CARD = (244, 245, 246)
EDGE = (214, 218, 221)
LIGHT = (200, 200, 200)
SPARK = (250, 150, 40)


def ring_with(colour, size_w, size_h, radius, inner):
    """A ring of `radius` pixels around the centre, with `inner(u, v)` (unit coordinates of the
    ring's box) drawn inside in the same colour."""
    cx, cy = size_w / 2, size_h / 2

    def shade(x, y):
        r = math.hypot(x - cx, y - cy)
        if radius - 3.2 <= r <= radius:
            return (*colour, 1.0)
        u, v = (x - cx + radius) / (2 * radius), (y - cy + radius) / (2 * radius)
        if r < radius - 3.2 and inner(u, v):
            return (*colour, 1.0)
        return None
    return shade


def plus(u, v):
    return (abs(u - 0.5) <= 0.05 and abs(v - 0.5) <= 0.26) or (abs(v - 0.5) <= 0.05 and abs(u - 0.5) <= 0.26)


def face(u, v):
    if math.hypot(u - 0.36, v - 0.40) <= 0.07 or math.hypot(u - 0.64, v - 0.40) <= 0.07:
        return True
    r = math.hypot(u - 0.5, v - 0.52)
    return 0.20 <= r <= 0.27 and v >= 0.58


def picture_glyph(u, v):
    """A framed landscape: a border, a sun and two hills."""
    if not (0.0 <= u <= 1.0 and 0.1 <= v <= 0.9):
        return False
    if u <= 0.07 or u >= 0.93 or v <= 0.17 or v >= 0.83:
        return True
    if math.hypot(u - 0.70, v - 0.36) <= 0.09:
        return True
    return in_triangle(u, v, (0.12, 0.80), (0.40, 0.42), (0.68, 0.80)) or \
        in_triangle(u, v, (0.45, 0.80), (0.66, 0.55), (0.88, 0.80))


def tool_card(size, glyph, box):
    """A light card with rounded corners and a thin edge, the glyph in grey inside `box`
    (left, top, side) in pixels."""
    radius = 16
    left, top, side = box

    def shade(x, y):
        ix, iy = min(x, size - x), min(y, size - y)
        if ix < radius and iy < radius:
            d = math.hypot(radius - ix, radius - iy)
            if d > radius:
                return None
            edge = radius - d
        else:
            edge = min(ix, iy)
        if edge <= 2:
            return (*EDGE, 1.0)
        if glyph((x - left) / side, (y - top) / side):
            return (*GREY, 1.0)
        return (*CARD, 1.0)
    return shade


def thick_microphone(u, v):
    # the voice panel's microphone, drawn a little bolder for a grey glyph on a light card
    return microphone(u, v) or any(microphone(u + du, v + dv) for du, dv in ((0.012, 0), (-0.012, 0), (0, 0.012)))


def white_glyph(shape, size):
    def shade(x, y):
        return (*WHITE, 1.0) if shape(x / size, y / size) else None
    return shade


def unselect_ring(size):
    c = size / 2

    def shade(x, y):
        r = math.hypot(x - c, y - c)
        return (*LIGHT, 1.0) if c - 4 <= r <= c - 1 else None
    return shade


def trash(size, colour=BIN):
    def shade(x, y):
        u, v = x / size, y / size
        lid = abs(v - 0.22) <= 0.045 and 0.14 <= u <= 0.86
        handle = (abs(v - 0.13) <= 0.04 and 0.38 <= u <= 0.62) or \
            (0.09 <= v <= 0.22 and (abs(u - 0.38) <= 0.04 or abs(u - 0.62) <= 0.04))
        body_outline = 0.27 <= v <= 0.90 and (abs(u - 0.24) <= 0.045 or abs(u - 0.76) <= 0.045)
        bottom = abs(v - 0.88) <= 0.045 and 0.24 <= u <= 0.76
        ribs = 0.38 <= v <= 0.78 and (abs(u - 0.42) <= 0.03 or abs(u - 0.58) <= 0.03)
        return (*colour, 1.0) if lid or handle or body_outline or bottom or ribs else None
    return shade


def spark(size):
    c = size / 2

    def shade(x, y):
        dx, dy = abs(x - c), abs(y - c)
        # a four-pointed star
        if dx * dy <= 2.2 and dx + dy <= c:
            return (*SPARK, 1.0)
        return None
    return shade


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    pictures = {
        "tweetCommentInputView_more@2x.png": (66, 80, ring_with(GREY, 66, 80, 22, plus)),
        "tweetCommentInputView_more_sel@2x.png": (66, 80, ring_with(TEAL, 66, 80, 22, plus)),
        "tweetCommentInputView_emoji@2x.png": (66, 80, ring_with(GREY, 66, 80, 22, face)),
        "tweetCommentInputView_emoji_sel@2x.png": (66, 80, ring_with(TEAL, 66, 80, 22, face)),
        "tweetCommentInputView_image@2x.png": (160, 160, tool_card(160, picture_glyph, (46, 46, 68))),
        "tweetCommentInputView_voice@2x.png": (160, 160, tool_card(160, thick_microphone, (30, 26, 100))),
        "icon_draft_box_record@2x.png": (46, 46, white_glyph(thick_microphone, 46)),
        "icon_draft_box_unselect@2x.png": (42, 42, unselect_ring(42)),
        "icon_trash@2x.png": (36, 36, trash(36)),
        "my_collections_trash@2x.png": (36, 36, trash(36, (102, 102, 102))),
        "icon_clearall_navigation_bar@2x.png": (44, 44, trash(44, (68, 68, 68))),
        "icon_good_sparkle@2x.png": (20, 20, spark(20)),
    }
    for name, (w, h, shade) in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, render(w, h, shade)))
        print(name)


if __name__ == "__main__":
    main()
