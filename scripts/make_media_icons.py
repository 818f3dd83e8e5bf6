#!/usr/bin/env python3
"""Writes the voice panel's and the picture panel's pictures into resources/ (scale 2):

  icon_record@2x.png          85 x 85 pt   teal disc with a white microphone
  icon_play@2x.png            85 x 85 pt   teal disc with a white triangle
  icon_pause@2x.png           85 x 85 pt   teal disc with two white bars
  icon_bak_normal@2x.png      96 x 96 pt   thin light-grey ring around the button
  icon_bak_rotate@2x.png      96 x 96 pt   the ring with a teal arc (it turns while busy)
  icon_record_delete@2x.png   24 x 24 pt   grey disc with a white cross
  icon_add_pic@2x.png         79 x 105 pt  light card with a grey border and a plus
  icon_imageSelect_delete@2x.png 21 x 21 pt dark disc with a white cross
  PlayButton@2x.png           22 x 22 pt   triangle (a toolbar item: only its shape counts)
  PauseButton@2x.png          22 x 22 pt   two bars (likewise)
  icon_photo_unselected@2x.png 30 x 30 pt  white ring around a see-through dark disc
  icon_photo_selected@2x.png  30 x 30 pt   white ring around a teal disc with a white tick

Run it from anywhere: python3 scripts/make_media_icons.py
"""
import math
import os

import png_file

SUPER = 3
TEAL = (51, 194, 190)
WHITE = (255, 255, 255)
RING = (214, 219, 222)
GREY = (150, 150, 150)
DARK = (60, 60, 60)
CARD = (236, 240, 242)
LINE = (190, 198, 202)
PLUS = (160, 168, 172)


def png(width, height, rows):
    return png_file.encode(width, height, rows)


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, a) or None for a point in pixels; supersampled."""
    rows = []
    n = SUPER * SUPER
    for y in range(height):
        row = []
        for x in range(width):
            r = g = b = a = 0.0
            for i in range(SUPER):
                for j in range(SUPER):
                    c = shade(x + (i + 0.5) / SUPER, y + (j + 0.5) / SUPER)
                    if c:
                        r += c[0] * c[3]
                        g += c[1] * c[3]
                        b += c[2] * c[3]
                        a += c[3]
            if a > 0:
                row += [round(r / a), round(g / a), round(b / a), round(255 * a / n)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def in_triangle(px, py, a, b, c):
    def side(p1, p2, p3):
        return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])
    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def disc(size, glyph, colour=TEAL):
    c = size / 2

    def shade(x, y):
        if math.hypot(x - c, y - c) > c - 1:
            return None
        if glyph(x / size, y / size):
            return (*WHITE, 1.0)
        return (*colour, 1.0)
    return shade


def microphone(u, v):
    # capsule, cradle and stand, in unit coordinates
    if segment_distance(u, v, 0.5, 0.33, 0.5, 0.50) <= 0.085:
        return True
    r = math.hypot(u - 0.5, v - 0.47)
    if 0.15 <= r <= 0.185 and v >= 0.47:
        return True
    if abs(u - 0.5) <= 0.018 and 0.64 <= v <= 0.73:
        return True
    if abs(v - 0.735) <= 0.018 and abs(u - 0.5) <= 0.1:
        return True
    return False


def play(u, v):
    return in_triangle(u, v, (0.40, 0.30), (0.40, 0.70), (0.72, 0.50))


def pause(u, v):
    return 0.30 <= v <= 0.70 and (0.36 <= u <= 0.45 or 0.55 <= u <= 0.64)


def cross(u, v):
    return (segment_distance(u, v, 0.32, 0.32, 0.68, 0.68) <= 0.07 or
            segment_distance(u, v, 0.68, 0.32, 0.32, 0.68) <= 0.07)


def glyph(size, shape):
    def shade(x, y):
        return (*WHITE, 1.0) if shape(x / size, y / size) else None
    return shade


def tick(u, v):
    return (segment_distance(u, v, 0.28, 0.52, 0.44, 0.67) <= 0.06 or
            segment_distance(u, v, 0.44, 0.67, 0.73, 0.36) <= 0.06)


def select_mark(size, selected):
    c = size / 2

    def shade(x, y):
        r = math.hypot(x - c, y - c)
        if r > c - 1:
            return None
        if r > c - 4:
            return (*WHITE, 1.0)
        if not selected:
            return (0, 0, 0, 0.3)
        return (*WHITE, 1.0) if tick(x / size, y / size) else (*TEAL, 1.0)
    return shade


def ring(size, arc):
    c = size / 2

    def shade(x, y):
        r = math.hypot(x - c, y - c)
        if not (c - 7 <= r <= c - 2):
            return None
        if arc:
            angle = math.atan2(y - c, x - c)
            if -math.pi / 2 <= angle <= math.pi / 6:
                return (*TEAL, 1.0)
        return (*RING, 1.0)
    return shade


def add_card(width, height):
    def shade(x, y):
        radius = 8
        inside_x = min(x, width - x)
        inside_y = min(y, height - y)
        if inside_x < radius and inside_y < radius:
            if math.hypot(radius - inside_x, radius - inside_y) > radius:
                return None
        edge = min(inside_x, inside_y)
        if inside_x < radius and inside_y < radius:
            edge = radius - math.hypot(radius - inside_x, radius - inside_y)
        if edge <= 2:
            return (*LINE, 1.0)
        cx, cy = width / 2, height / 2
        if (abs(x - cx) <= 3 and abs(y - cy) <= 26) or (abs(y - cy) <= 3 and abs(x - cx) <= 26):
            return (*PLUS, 1.0)
        return (*CARD, 1.0)
    return shade


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    pictures = {
        "icon_record@2x.png": (170, 170, disc(170, microphone)),
        "icon_play@2x.png": (170, 170, disc(170, play)),
        "icon_pause@2x.png": (170, 170, disc(170, pause)),
        "icon_bak_normal@2x.png": (192, 192, ring(192, False)),
        "icon_bak_rotate@2x.png": (192, 192, ring(192, True)),
        "icon_record_delete@2x.png": (48, 48, disc(48, cross, GREY)),
        "icon_add_pic@2x.png": (158, 210, add_card(158, 210)),
        "icon_imageSelect_delete@2x.png": (42, 42, disc(42, cross, DARK)),
        "PlayButton@2x.png": (44, 44, glyph(44, lambda u, v: in_triangle(u, v, (0.22, 0.1), (0.22, 0.9), (0.88, 0.5)))),
        "PauseButton@2x.png": (44, 44, glyph(44, lambda u, v: 0.12 <= v <= 0.88 and (0.2 <= u <= 0.4 or 0.6 <= u <= 0.8))),
        "icon_photo_unselected@2x.png": (60, 60, select_mark(60, False)),
        "icon_photo_selected@2x.png": (60, 60, select_mark(60, True)),
    }
    for name, (w, h, shade) in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, render(w, h, shade)))


if __name__ == "__main__":
    main()
