#!/usr/bin/env python3
"""Writes the account page's marks and the first-run guide pictures into resources/ (scale 2):

  icon_check_account@2x.png     22 x 22 pt   teal disc with a white tick (the current account)
  icon_plug@2x.png              72 x 72 pt   grey ring with a plus (the add-account row)
  user_selected@2x.png          18 x 18 pt   teal disc with a white tick (a ticked person on the preference sheet)
  preference_refresh@2x.png     14 x 14 pt   teal circular arrow ("换一批")
  guide_rect@2x.png            100 x 60 pt   white rounded frame, stretched over what a guide points at
  guide_channel, guide_category, guide_tool, guide_alltools, guide_game_switch, guide_tweet,
  guide_reflesh_channel         the hints: a white finger ring with an arrow pointing at the spot

Run it from anywhere: python3 scripts/make_account_pictures.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
TEAL = (41, 182, 178, 255)
WHITE = (255, 255, 255, 255)
GREY = (200, 200, 200, 255)


def write_png(name, w, h, px):
    raw = b''.join(b'\x00' + bytes(px[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)

    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(data)


def render(w, h, shade, ss=3):
    px = [0] * (w * h * 4)
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    c = shade(x + (sx + .5) / ss, y + (sy + .5) / ss)
                    if c:
                        a = c[3] / 255
                        for i in range(3):
                            acc[i] += c[i] * a
                        acc[3] += a
            if acc[3] > 0:
                px[(y * w + x) * 4:(y * w + x) * 4 + 4] = [int(acc[0] / acc[3]), int(acc[1] / acc[3]),
                                                           int(acc[2] / acc[3]), int(255 * acc[3] / (ss * ss))]
    return px


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def check(x, y):
    u, v = x / 44, y / 44
    if math.hypot(u - .5, v - .5) > .5:
        return None
    if min(seg(u, v, .27, .52, .44, .68), seg(u, v, .44, .68, .74, .36)) < .06:
        return WHITE
    return TEAL


def plug(x, y):
    u, v = x / 144, y / 144
    r = math.hypot(u - .5, v - .5)
    if .47 < r < .5:
        return GREY
    if (abs(u - .5) < .025 and abs(v - .5) < .2) or (abs(v - .5) < .025 and abs(u - .5) < .2):
        return GREY
    return None


def rounded_frame(w, h, radius, width):
    def shade(x, y):
        cx = min(max(x, radius), w - radius)
        cy = min(max(y, radius), h - radius)
        d = math.hypot(x - cx, y - cy)
        inside = radius - d
        if 0 <= inside <= width:
            return WHITE
        return None
    return shade


def hint(w, h, ax, ay, bx, by):
    """A ring (the finger) at (bx, by) and an arrow from (ax, ay) to it."""
    def shade(x, y):
        if abs(math.hypot(x - bx, y - by) - 22) < 4:
            return WHITE
        if math.hypot(x - bx, y - by) < 9:
            return WHITE
        ang = math.atan2(by - ay, bx - ax)
        tipx, tipy = bx - 30 * math.cos(ang), by - 30 * math.sin(ang)
        if seg(x, y, ax, ay, tipx, tipy) < 3:
            return WHITE
        for side in (-1, 1):
            hx = tipx - 18 * math.cos(ang + side * .5)
            hy = tipy - 18 * math.sin(ang + side * .5)
            if seg(x, y, tipx, tipy, hx, hy) < 3:
                return WHITE
        return None
    return shade


def refresh(x, y):
    u, v = x / 28 - .5, y / 28 - .5
    r = math.hypot(u, v)
    ang = math.degrees(math.atan2(v, u)) % 360
    if .3 < r < .42 and not (300 < ang < 350):
        return TEAL
    if seg(u, v, .33, -.33, .36, -.08) < .06 or seg(u, v, .33, -.33, .1, -.3) < .06:
        return TEAL
    return None


def main():
    write_png('user_selected@2x.png', 36, 36, render(36, 36, lambda x, y: check(x * 44 / 36, y * 44 / 36), 4))
    write_png('preference_refresh@2x.png', 28, 28, render(28, 28, refresh, 4))
    write_png('icon_check_account@2x.png', 44, 44, render(44, 44, check, 4))
    write_png('icon_plug@2x.png', 144, 144, render(144, 144, plug, 2))
    write_png('guide_rect@2x.png', 200, 120, render(200, 120, rounded_frame(200, 120, 16, 5)))
    hints = {
        'guide_channel': (240, 120, 20, 100, 200, 40),
        'guide_category': (220, 180, 30, 160, 180, 40),
        'guide_tool': (200, 180, 20, 20, 150, 140),
        'guide_alltools': (300, 200, 20, 180, 250, 60),
        'guide_game_switch': (220, 200, 200, 180, 50, 50),
        'guide_tweet': (220, 180, 20, 160, 180, 40),
        'guide_reflesh_channel': (200, 160, 20, 140, 160, 40),
    }
    for name, (w, h, ax, ay, bx, by) in hints.items():
        write_png(name + '@2x.png', w, h, render(w, h, hint(w, h, ax, ay, bx, by), 2))


if __name__ == '__main__':
    main()
