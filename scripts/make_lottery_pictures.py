#!/usr/bin/env python3
"""Draws the shake lottery pictures into resources/ (Python's standard library only).

The shake page's phone halves (up, down), the player overlay's state pictures
(icon_player_shake_close, _begin, _end, _win, _unwin) and its close button
(icon_player_shake_closeBtn), the win alert's six animation frames (tvq_anim_winning_1 … 6) and
its background (cat_bak_1), the pictures of the no-win, draw-recorded and not-open cards
(shake_nowin, shake_signup, shake_closed), the prompt's smile (vr_smile) and close cross
(menu_close), the award picture (img_winning), and the activity switcher's arrows (switch_left,
switch_right), its line (xian), the gift of its items (shake_gift) and the page's dark background
(bg_shaking, under its white caption "中奖名单"). All at twice their size in points.
"""
import math
import os

from make_game_pictures import Canvas, polygon, star
from make_security_icons import capsule, circle, ring, rounded

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "resources")

TEAL = (51, 194, 190)
GOLD = (246, 190, 60)
RED = (220, 70, 70)
GREY = (150, 155, 160)
DARK = (70, 75, 82)
WHITE = (255, 255, 255)


def save(c, name):
    c.save(os.path.join(RESOURCES, name + "@2x.png"))


def phone_half(top):
    """Half of a phone, 120 × 90 points: the upper half with the earpiece, the lower with the button."""
    c = Canvas(240, 180)
    if top:
        c.fill(rounded(10, 10, 230, 220, 36), DARK, samples=2)
        c.fill(lambda x, y: 28 <= x <= 212 and 56 <= y <= 180, (200, 226, 232), samples=1)
        c.fill(capsule(95, 33, 145, 33, 8), (120, 125, 132))
    else:
        c.fill(rounded(10, -40, 230, 170, 36), DARK, samples=2)
        c.fill(lambda x, y: 28 <= x <= 212 and 0 <= y <= 110, (200, 226, 232), samples=1)
        c.fill(ring(120, 140, 16, 4), (120, 125, 132))
    return c


def overlay_picture(kind):
    """The player overlay's 140-point picture of a state."""
    c = Canvas(280, 280)
    colour = {"close": GREY, "begin": TEAL, "end": GREY, "win": GOLD, "unwin": (120, 140, 170)}[kind]
    c.fill(circle(140, 140, 120), colour, alpha=0.25, samples=1)
    c.fill(ring(140, 140, 120, 8), colour, samples=2)
    # A phone in the middle, tilted for the open lottery.
    tilt = -0.35 if kind == "begin" else 0.0
    cx, cy = 140, 140
    pts = [(-40, -70), (40, -70), (40, 70), (-40, 70)]
    rot = [(cx + x * math.cos(tilt) - y * math.sin(tilt), cy + x * math.sin(tilt) + y * math.cos(tilt)) for x, y in pts]
    c.fill(polygon(rot), WHITE, samples=2, box=(60, 50, 220, 230))
    if kind == "begin":
        for r in (92, 106):
            c.fill(lambda x, y, r=r: ring(cx, cy, r, 5)(x, y) and (x < cx - 60 or x > cx + 60), TEAL, samples=1)
    elif kind == "end":
        c.fill(capsule(112, 140, 168, 140, 12), GREY)
    elif kind == "win":
        c.fill(star(140, 140, 34), GOLD, box=(100, 100, 180, 180))
    elif kind == "unwin":
        c.fill(capsule(120, 120, 160, 160, 10), (120, 140, 170))
        c.fill(capsule(160, 120, 120, 160, 10), (120, 140, 170))
    else:
        c.fill(rounded(116, 126, 164, 162, 6), GREY)
        c.fill(ring(140, 126, 16, 6), GREY)
    return c


def cross(size, colour, width, background=None):
    c = Canvas(size, size)
    if background:
        c.fill(circle(size / 2, size / 2, size / 2), background)
    m = size * 0.3
    c.fill(capsule(m, m, size - m, size - m, width), colour)
    c.fill(capsule(size - m, m, m, size - m, width), colour)
    return c


def winning_frame(i):
    """A trophy with rays turning a step per frame, 150 points."""
    c = Canvas(300, 300)
    for k in range(12):
        a = (k + i / 6.0) * math.pi / 6
        p = [(150, 150), (150 + 150 * math.cos(a - 0.09), 150 + 150 * math.sin(a - 0.09)),
             (150 + 150 * math.cos(a + 0.09), 150 + 150 * math.sin(a + 0.09))]
        c.fill(polygon(p), GOLD, alpha=0.35, samples=1)
    c.fill(circle(150, 125, 62), GOLD, samples=2, box=(80, 60, 220, 190))
    c.fill(lambda x, y: 88 <= x <= 212 and 60 <= y <= 125, GOLD, samples=1)
    c.fill(rounded(130, 180, 170, 215, 4), GOLD, samples=1)
    c.fill(rounded(100, 212, 200, 240, 8), (200, 140, 40), samples=2)
    c.fill(star(150, 120, 30), WHITE, box=(115, 85, 185, 155))
    return c


def card_picture(kind):
    c = Canvas(200, 200)
    colour = {"nowin": (120, 140, 170), "signup": TEAL, "closed": GREY}[kind]
    c.fill(circle(100, 100, 90), colour, alpha=0.18, samples=1)
    c.fill(ring(100, 100, 90, 6), colour, samples=2)
    if kind == "signup":
        c.fill(capsule(62, 104, 90, 132, 14), colour)
        c.fill(capsule(90, 132, 142, 72, 14), colour)
    elif kind == "nowin":
        c.fill(circle(72, 82, 9), colour)
        c.fill(circle(128, 82, 9), colour)
        c.fill(lambda x, y: ring(100, 150, 36, 10)(x, y) and y < 140, colour, samples=2)
    else:
        c.fill(ring(100, 100, 52, 10), colour)
        c.fill(capsule(100, 100, 100, 66, 10), colour)
        c.fill(capsule(100, 100, 124, 112, 10), colour)
    return c


def smile():
    c = Canvas(80, 80)
    c.fill(circle(40, 40, 38), GOLD)
    c.fill(circle(28, 32, 5), DARK)
    c.fill(circle(52, 32, 5), DARK)
    c.fill(lambda x, y: ring(40, 40, 24, 5)(x, y) and y > 46, DARK)
    return c


def award():
    """The award picture: a gift box under a ribbon, 170 × 212 points."""
    c = Canvas(340, 424)
    c.gradient((250, 120, 90), (200, 40, 60))
    for x, y, r in [(60, 60, 40), (290, 110, 30), (80, 330, 24), (300, 360, 36)]:
        c.fill(circle(x, y, r), GOLD, alpha=0.3, samples=1, box=(x - r, y - r, x + r, y + r))
    c.fill(rounded(90, 150, 250, 270, 10), GOLD, samples=1)
    c.fill(rounded(80, 120, 260, 160, 8), (255, 210, 90), samples=1)
    c.fill(lambda x, y: 160 <= x <= 180 and 120 <= y <= 270, RED, samples=1)
    c.fill(ring(145, 105, 20, 8), RED, box=(120, 80, 170, 130))
    c.fill(ring(195, 105, 20, 8), RED, box=(170, 80, 220, 130))
    return c


def switch_arrow(left):
    """A 17 × 64-point arrow of the activity switcher."""
    c = Canvas(34, 128)
    c.fill(rounded(0, 0, 34, 128, 8), GREY, alpha=0.18, samples=1)
    tip, back = (10, 24) if left else (24, 10)
    c.fill(capsule(back, 48, tip, 64, 4), GREY)
    c.fill(capsule(tip, 64, back, 80, 4), GREY)
    return c


def switch_line():
    """The switcher's line behind its title: thin lines either side of the middle, 240 × 20 points.
    The gap between them (108 points) holds the title's seven characters at 11 points with room
    either side."""
    c = Canvas(480, 40)
    c.fill(lambda x, y: (24 <= x <= 132 or 348 <= x <= 456) and 13 <= y <= 15, (186, 189, 193), samples=1)
    return c


def gift():
    """A gift box, 48 points."""
    c = Canvas(96, 96)
    c.fill(rounded(14, 40, 82, 88, 6), (240, 110, 100), samples=2)
    c.fill(rounded(8, 28, 88, 44, 5), (250, 140, 120), samples=2)
    c.fill(lambda x, y: 43 <= x <= 53 and 28 <= y <= 88, GOLD, samples=1)
    c.fill(ring(38, 20, 10, 4), GOLD, box=(24, 6, 52, 34))
    c.fill(ring(58, 20, 10, 4), GOLD, box=(44, 6, 72, 34))
    return c


def background():
    """The page's background, 375 × 667 points: night blue into violet, soft rings round the phone
    and a few sparks."""
    c = Canvas(750, 1334)
    c.gradient((24, 28, 52), (64, 40, 92))
    for r, a in ((520, 0.05), (400, 0.06), (280, 0.07)):
        c.fill(ring(375, 560, r, 60), (150, 170, 255), alpha=a, box=(375 - r, 560 - r, 375 + r, 560 + r), samples=1)
    for x, y, r in ((90, 180, 4), (660, 240, 3), (120, 900, 3), (640, 1010, 4), (560, 120, 2.5), (200, 1180, 2.5)):
        c.fill(circle(x, y, r), WHITE, alpha=0.7, box=(x - r - 1, y - r - 1, x + r + 1, y + r + 1))
    return c


def main():
    save(phone_half(True), "up")
    save(phone_half(False), "down")
    for kind in ("close", "begin", "end", "win", "unwin"):
        save(overlay_picture(kind), "icon_player_shake_" + kind)
    save(cross(40, WHITE, 5, background=(110, 110, 110)), "icon_player_shake_closeBtn")
    for i in range(1, 7):
        save(winning_frame(i), "tvq_anim_winning_%d" % i)
    bak = Canvas(440, 440)
    bak.fill(circle(220, 220, 218), (255, 236, 180), alpha=0.9, samples=1)
    bak.fill(ring(220, 220, 218, 10), GOLD, samples=1)
    save(bak, "cat_bak_1")
    for kind in ("nowin", "signup", "closed"):
        save(card_picture(kind), "shake_" + kind)
    save(smile(), "vr_smile")
    save(cross(44, WHITE, 5), "menu_close")
    save(award(), "img_winning")
    save(switch_arrow(True), "switch_left")
    save(switch_arrow(False), "switch_right")
    save(switch_line(), "xian")
    save(gift(), "shake_gift")
    save(background(), "bg_shaking")


if __name__ == "__main__":
    main()
