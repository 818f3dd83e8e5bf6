#!/usr/bin/env python3
"""Writes the video player's pictures into resources/ (scale 2, white or coloured glyphs on
a clear ground, drawn over the player's dark bars):

  icon_video_close@2x.png        40 x 40 pt  a white cross
  icon_video_pause@2x.png        40 x 40 pt  two white bars (shown while the video plays)
  icon_video_play@2x.png         40 x 40 pt  a white triangle (shown while it is paused)
  icon_unlike@2x.png             40 x 40 pt  a white heart outline
  icon_like@2x.png               40 x 40 pt  a filled pink heart
  icon_player_comment@2x.png     40 x 40 pt  a speech bubble with three dots (write danmaku)
  icon_show_barrage@2x.png       40 x 40 pt  a teal card with three text lines (danmaku on)
  icon_hide_barrage@2x.png       40 x 40 pt  the card in grey, struck through (danmaku off)
  icon_player_shake_logo@2x.png  60 x 60 pt  an orange disc with a shaking phone

Run it from anywhere: python3 scripts/make_player_icons.py
"""
import math
import os

from make_media_icons import glyph, in_triangle, png, render, segment_distance

WHITE = (255, 255, 255)
PINK = (255, 92, 132)
TEAL = (51, 194, 190)
GREY = (170, 170, 170)
ORANGE = (255, 149, 0)


def heart(u, v, inner=0.0):
    # two circles and a point, shrunk by `inner` for the outline's hole
    r = 0.15 - inner
    if math.hypot(u - 0.36, v - 0.40) <= r or math.hypot(u - 0.64, v - 0.40) <= r:
        return True
    return in_triangle(u, v, (0.22 + inner * 1.4, 0.46), (0.78 - inner * 1.4, 0.46), (0.5, 0.78 - inner * 1.6))


def heart_outline(u, v):
    return heart(u, v) and not heart(u, v, 0.05)


def rounded_box(u, v, x0, y0, x1, y1, r):
    cx = min(max(u, x0 + r), x1 - r)
    cy = min(max(v, y0 + r), y1 - r)
    return math.hypot(u - cx, v - cy) <= r


def bubble(u, v):
    outer = rounded_box(u, v, 0.2, 0.25, 0.8, 0.68, 0.1) or in_triangle(u, v, (0.3, 0.6), (0.44, 0.64), (0.28, 0.8))
    inner = rounded_box(u, v, 0.25, 0.3, 0.75, 0.63, 0.06)
    dots = any(math.hypot(u - x, v - 0.465) <= 0.04 for x in (0.36, 0.5, 0.64))
    return (outer and not inner) or dots


def card(colour, struck):
    def shade(x, y):
        u, v = x / 80, y / 80
        if struck and segment_distance(u, v, 0.2, 0.78, 0.8, 0.22) <= 0.035:
            return (*WHITE, 1.0)
        if not rounded_box(u, v, 0.18, 0.26, 0.82, 0.74, 0.08):
            return None
        for i, (a, b) in enumerate(((0.28, 0.62), (0.38, 0.72), (0.28, 0.55))):
            if abs(v - (0.37 + i * 0.13)) <= 0.03 and a <= u <= b:
                return (*WHITE, 1.0)
        return (*colour, 1.0)
    return shade


def shake_logo(size):
    c = size / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if d > c - 1:
            return None
        u, v = x / size - 0.5, y / size - 0.5
        # the phone, turned a little, with its screen
        a = math.radians(-15)
        pu, pv = u * math.cos(a) - v * math.sin(a), u * math.sin(a) + v * math.cos(a)
        if abs(pu) <= 0.14 and abs(pv) <= 0.24:
            if abs(pu) <= 0.1 and -0.17 <= pv <= 0.14:
                return (*ORANGE, 1.0)
            return (*WHITE, 1.0)
        # the shaking marks either side
        for side in (-1, 1):
            r = math.hypot(u, v)
            ang = math.atan2(v, u * side)
            if abs(ang) <= 0.5 and (abs(r - 0.31) <= 0.02 or abs(r - 0.39) <= 0.02):
                return (*WHITE, 1.0)
        return (*ORANGE, 1.0)
    return shade


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    cross = lambda u, v: (segment_distance(u, v, 0.3, 0.3, 0.7, 0.7) <= 0.04 or
                          segment_distance(u, v, 0.7, 0.3, 0.3, 0.7) <= 0.04)
    pictures = {
        "icon_video_close@2x.png": (80, 80, glyph(80, cross)),
        "icon_video_pause@2x.png": (80, 80, glyph(80, lambda u, v: 0.3 <= v <= 0.7 and (0.34 <= u <= 0.44 or 0.56 <= u <= 0.66))),
        "icon_video_play@2x.png": (80, 80, glyph(80, lambda u, v: in_triangle(u, v, (0.36, 0.28), (0.36, 0.72), (0.72, 0.5)))),
        "icon_unlike@2x.png": (80, 80, glyph(80, heart_outline)),
        "icon_like@2x.png": (80, 80, lambda x, y: (*PINK, 1.0) if heart(x / 80, y / 80) else None),
        "icon_player_comment@2x.png": (80, 80, glyph(80, bubble)),
        "icon_show_barrage@2x.png": (80, 80, card(TEAL, False)),
        "icon_hide_barrage@2x.png": (80, 80, card(GREY, True)),
        "icon_player_shake_logo@2x.png": (120, 120, shake_logo(120)),
    }
    for name, (w, h, shade) in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, render(w, h, shade)))


if __name__ == "__main__":
    main()
