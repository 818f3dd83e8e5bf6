#!/usr/bin/env python3
"""Draws pictures of the community's pages into resources/ (Python's standard library, words by
scripts/text_glyphs.py), each at twice its size in points:

  the share sheet's buttons, 60 pt discs with a white mark: wechat (two speech bubbles),
    pengyouquan (a lens of coloured blades), sina (an eye with its signal), qq (a penguin),
    qqzone (a star), favorite_normal / favorite_selected (a star outlined on grey / filled on
    orange), copy (a chain link), sms (a speech bubble with dots), report (a flag), delete (a bin);
  the profile's gender marks boy and girl (18 pt), its default background
    user_profile_top_bg@2x.jpg (a dusk landscape) and its channel strip's arrows switch (left)
    and switch2 (right), grey chevrons;
  the community home's footers not_login and not_follow (164 × 72 pt: a mark and its words),
    the bar background the pages put back, navigationbar_background_image (light grey, a line at
    its foot), the tab bar's tabbar_background_image (near white, a line at its top) and the
    clear bars' translucentBackground (black at a third, fading out at its foot);
  the post page's favourite button icon_favorite_normal / icon_favorite_selected and the search
    history's bin icon_search_trash, and the search's no-result glass icon_search_noresult (60 pt).

Run it from anywhere: python3 scripts/make_community_pictures.py
"""
import math
import os

from make_game_pictures import GREY, RESOURCES, TEAL, WHITE, Canvas, polygon, star
from make_security_icons import capsule, circle, ring, rounded
from make_shell_pictures import jpeg, scene
from text_glyphs import Words, stamp

TEXT_GREY = (153, 153, 153)
ORANGE = (255, 160, 40)


def save(c, name):
    c.save(os.path.join(RESOURCES, name + "@2x.png"))


# ---- Share sheet ------------------------------------------------------------------------------

SIZE = 120
MID = SIZE / 2


def disc(colour):
    c = Canvas(SIZE, SIZE)
    c.fill(circle(MID, MID, MID - 2), colour)
    return c


def bubble(c, cx, cy, rx, ry, colour, tail_left=True):
    """An elliptic speech bubble with a small tail at its lower left (or right)."""
    c.fill(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, colour)
    s = -1 if tail_left else 1
    c.fill(polygon([(cx + s * rx * 0.35, cy + ry * 0.6), (cx + s * rx * 0.75, cy + ry * 1.25),
                    (cx + s * rx * 0.05, cy + ry * 0.85)]), colour)


def wechat():
    green = (26, 173, 25)
    c = disc(green)
    bubble(c, 50, 52, 26, 21, WHITE)
    for x in (41, 59):
        c.fill(circle(x, 46, 3.5), green)
    c.fill(lambda x, y: ((x - 73) / 23) ** 2 + ((y - 70) / 19) ** 2 <= 1.2, green)  # a gap round the second
    bubble(c, 73, 70, 21, 17, WHITE, tail_left=False)
    for x in (66, 80):
        c.fill(circle(x, 66, 3), green)
    return c


def pengyouquan():
    c = disc(WHITE)
    c.fill(ring(MID, MID, MID - 2, 2), (225, 225, 225))
    colours = [(255, 86, 76), (255, 178, 40), (255, 222, 50), (90, 200, 90), (60, 160, 240), (150, 100, 220)]
    for i, colour in enumerate(colours):
        a0 = i * math.pi / 3

        def blade(x, y, a0=a0):
            dx, dy = x - MID, y - MID
            r = math.hypot(dx, dy)
            if r > 40 or r < 13:
                return False
            a = (math.atan2(dy, dx) - a0) % (2 * math.pi)
            return a < math.pi / 3 + 0.12
        c.fill(blade, colour)
    c.fill(circle(MID, MID, 14), WHITE)
    return c


def sina():
    red = (230, 40, 50)
    c = disc(red)
    c.fill(lambda x, y: ((x - 56) / 30) ** 2 + ((y - 68) / 21) ** 2 <= 1, WHITE)
    c.fill(lambda x, y: ((x - 52) / 13) ** 2 + ((y - 70) / 10) ** 2 <= 1, (40, 40, 40))
    c.fill(circle(55, 67, 3), WHITE)
    for r, w in ((20, 5), (31, 5)):
        c.fill(lambda x, y, r=r, w=w: ring(74, 48, r, w)(x, y) and x > 74 and y < 48, (255, 200, 60))
    return c


def qq():
    blue = (18, 160, 235)
    c = disc(blue)
    black = (30, 30, 30)
    c.fill(lambda x, y: ((x - MID) / 22) ** 2 + ((y - 66) / 30) ** 2 <= 1, black)  # body
    c.fill(circle(MID, 44, 19), black)  # head
    c.fill(lambda x, y: ((x - MID) / 15) ** 2 + ((y - 72) / 20) ** 2 <= 1, WHITE)  # belly
    for x in (53, 67):
        c.fill(circle(x, 42, 5), WHITE)
        c.fill(circle(x + 1, 43, 2.4), black)
    c.fill(lambda x, y: ((x - MID) / 8) ** 2 + ((y - 52) / 4) ** 2 <= 1, (255, 190, 30))  # beak
    c.fill(lambda x, y: ((x - 49) / 10) ** 2 + ((y - 95) / 4) ** 2 <= 1, (255, 190, 30))  # feet
    c.fill(lambda x, y: ((x - 71) / 10) ** 2 + ((y - 95) / 4) ** 2 <= 1, (255, 190, 30))
    return c


def qqzone():
    c = disc((255, 190, 20))
    c.fill(star(MID, MID + 3, 36), WHITE)
    return c


def favorite(selected):
    c = disc(ORANGE if selected else (200, 200, 200))
    outline = star(MID, MID + 3, 36)
    if selected:
        c.fill(outline, WHITE)
    else:
        inner = star(MID, MID + 3.5, 26)
        c.fill(lambda x, y: outline(x, y) and not inner(x, y), WHITE)
    return c


def copy_link():
    c = disc(TEAL)
    # Two rounded links at 45 degrees, overlapping.
    for cx, cy in ((48, 72), (72, 48)):
        c.fill(lambda x, y, cx=cx, cy=cy: link_ring(x, y, cx, cy), WHITE)
    return c


def link_ring(x, y, cx, cy):
    # A stadium of half length 13, radius 12, wall 6, turned by 45 degrees.
    u = ((x - cx) + (y - cy)) / math.sqrt(2)
    v = ((x - cx) - (y - cy)) / math.sqrt(2)
    d = math.hypot(max(abs(v) - 13, 0), u)
    return 6 <= d <= 12


def sms():
    green = (76, 200, 90)
    c = disc(green)
    c.fill(rounded(28, 34, 92, 78, 12), WHITE)
    c.fill(polygon([(40, 76), (36, 92), (56, 77)]), WHITE)
    for x in (45, 60, 75):
        c.fill(circle(x, 56, 4.5), green)
    return c


def report():
    c = disc((240, 110, 60))
    c.fill(capsule(42, 32, 42, 92, 6), WHITE)
    c.fill(polygon([(44, 32), (84, 40), (74, 52), (84, 64), (44, 66)]), WHITE)
    return c


def delete():
    c = disc((230, 80, 80))
    c.fill(rounded(38, 44, 82, 90, 5), WHITE)
    c.fill(rounded(32, 34, 88, 41, 3), WHITE)
    c.fill(rounded(50, 27, 70, 36, 3), WHITE)
    for x in (50, 60, 70):
        c.fill(capsule(x, 52, x, 82, 4), (230, 80, 80))
    return c


# ---- Profile -----------------------------------------------------------------------------------

def gender(girl):
    c = Canvas(36, 36)
    c.fill(circle(18, 18, 17.5), (240, 110, 160) if girl else (70, 150, 230))
    if girl:
        c.fill(ring(18, 14, 7.5, 2.6), WHITE)
        c.fill(capsule(18, 21, 18, 30, 2.6), WHITE)
        c.fill(capsule(13.5, 26, 22.5, 26, 2.6), WHITE)
    else:
        c.fill(ring(15, 21, 7.5, 2.6), WHITE)
        c.fill(capsule(20, 16, 27, 9, 2.6), WHITE)
        c.fill(capsule(21, 9, 27, 9, 2.6), WHITE)
        c.fill(capsule(27, 9, 27, 15, 2.6), WHITE)
    return c


def chevron(left):
    """A 12 × 20-point grey arrow."""
    c = Canvas(24, 40)
    tip, back = (6, 17) if left else (18, 7)
    c.fill(capsule(back, 9, tip, 20, 3.2), GREY)
    c.fill(capsule(tip, 20, back, 31, 3.2), GREY)
    return c


def profile_background():
    width, height = 750, 400
    return jpeg(width, height, scene(width, height, (44, 52, 92), (222, 150, 120), (250, 226, 170),
                                     [((36, 40, 64), 0.96, 0.08, 0.4), ((60, 62, 96), 0.84, 0.1, 2.0),
                                      ((104, 90, 128), 0.72, 0.09, 4.1)]))


# ---- Home footers and the bar ----------------------------------------------------------------

def footer(login):
    """164 × 72 points: a round mark on the left, its words on the right."""
    c = Canvas(328, 144)
    c.fill(circle(50, 72, 46), (232, 246, 246))
    c.fill(circle(50, 56, 15), TEAL)  # a head
    c.fill(lambda x, y: y < 96 and circle(50, 98, 27)(x, y), TEAL)  # and shoulders
    badge = (80, 96)
    c.fill(circle(*badge, 15), WHITE)
    c.fill(circle(*badge, 12), ORANGE)
    if login:  # a key
        c.fill(ring(badge[0] - 3, badge[1], 5, 2.4), WHITE)
        c.fill(capsule(badge[0] + 1, badge[1], badge[0] + 8, badge[1], 2.4), WHITE)
        c.fill(capsule(badge[0] + 6, badge[1], badge[0] + 6, badge[1] + 4, 2.2), WHITE)
    else:  # a plus
        c.fill(capsule(badge[0] - 6, badge[1], badge[0] + 6, badge[1], 3), WHITE)
        c.fill(capsule(badge[0], badge[1] - 6, badge[0], badge[1] + 6, 3), WHITE)
    first, second = ("登录后", "参与讨论") if login else ("还没有", "关注的人")
    for i, text in enumerate((first, second)):
        words = Words(text, 30, bold=i == 1)
        stamp(c, words, 118, 30 + i * 48, (102, 102, 102) if i == 1 else TEXT_GREY)
    return c


def bar_background():
    c = Canvas(8, 128, background=(245, 245, 245, 255))
    c.fill(lambda x, y: y >= 127, (221, 221, 221), samples=1)
    return c


def tab_bar_background():
    c = Canvas(8, 98, background=(250, 250, 250, 255))
    c.fill(lambda x, y: y < 1, (221, 221, 221), samples=1)
    return c


def translucent_background():
    c = Canvas(8, 128)
    for y in range(128):
        c.fill(lambda px, py, y=y: y <= py < y + 1, (0, 0, 0), alpha=0.33 * min(1.0, (128 - y) / 48), samples=1)
    return c


# ---- Post page and search ---------------------------------------------------------------------

def post_favorite(selected):
    c = Canvas(40, 40)
    outline = star(20, 21.5, 17)
    if selected:
        c.fill(outline, ORANGE)
    else:
        inner = star(20, 21.8, 12.5)
        c.fill(lambda x, y: outline(x, y) and not inner(x, y), GREY)
    return c


def search_trash():
    c = Canvas(32, 32)
    c.fill(rounded(7, 10, 25, 29, 3), TEAL)
    c.fill(rounded(4, 6, 28, 9, 1.5), TEAL)
    c.fill(rounded(12, 3, 20, 7, 1.5), TEAL)
    for x in (12.5, 16, 19.5):
        c.fill(capsule(x, 14, x, 25, 1.8), WHITE)
    return c


def search_no_result():
    c = Canvas(120, 120)
    c.fill(ring(52, 52, 34, 7), (204, 204, 204))
    c.fill(capsule(78, 78, 104, 104, 7), (204, 204, 204))
    c.fill(capsule(40, 40, 64, 64, 5), (204, 204, 204))
    c.fill(capsule(64, 40, 40, 64, 5), (204, 204, 204))
    return c


def main():
    share = {
        "wechat": wechat(), "pengyouquan": pengyouquan(), "sina": sina(), "qq": qq(), "qqzone": qqzone(),
        "favorite_normal": favorite(False), "favorite_selected": favorite(True), "copy": copy_link(),
        "sms": sms(), "report": report(), "delete": delete(),
    }
    for name, canvas in share.items():
        save(canvas, name)
    save(gender(False), "boy")
    save(gender(True), "girl")
    save(chevron(True), "switch")
    save(chevron(False), "switch2")
    with open(os.path.join(RESOURCES, "user_profile_top_bg@2x.jpg"), "wb") as out:
        out.write(profile_background())
    save(footer(True), "not_login")
    save(footer(False), "not_follow")
    save(bar_background(), "navigationbar_background_image")
    save(tab_bar_background(), "tabbar_background_image")
    save(translucent_background(), "translucentBackground")
    save(post_favorite(False), "icon_favorite_normal")
    save(post_favorite(True), "icon_favorite_selected")
    save(search_trash(), "icon_search_trash")
    save(search_no_result(), "icon_search_noresult")


if __name__ == "__main__":
    main()
