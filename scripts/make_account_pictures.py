#!/usr/bin/env python3
"""Writes the account page's marks and the first-run guide pictures into resources/ (scale 2):

  icon_check_account@2x.png     22 x 22 pt   teal disc with a white tick (the current account)
  icon_plug@2x.png              72 x 72 pt   grey ring with a plus (the add-account row)
  user_selected@2x.png          18 x 18 pt   teal disc with a white tick (a ticked person on the preference sheet)
  preference_refresh@2x.png     14 x 14 pt   teal circular arrow ("换一批")
  guide_rect@2x.png            100 x 60 pt   white rounded frame, stretched over what a guide points at
  guide_channel, guide_category, guide_tool, guide_alltools, guide_game_switch, guide_tweet,
  guide_reflesh_channel         the hints: a white finger ring with an arrow pointing at the spot;
                                each is sized so that, placed where its overlay puts it on a
                                375 x 667 screen, the ring lands on the control it explains
                                (guide_category serves two overlays and lands on both: the home's
                                "分类排行" and the ranking page's filter). The game switch sits
                                below and right of its button, so its arrow's tip points at it
                                from the picture's corner, without a ring
  question_bk@2x.png           375 x 667 pt  the questionnaire's pale background
  question1-a … question5-d     55 x 55 pt   the option pictures: a disc in the option's colour with a glyph
                                that fits the answer (OPTION_GLYPHS)
  answer_ab@2x.png, answer_cd@2x.png  200 x 200 pt  the two result badges (crossed swords, a star)
  AppIcon60x60@2x.png           80 x 80 pt   the app's logo on the about page: a kestrel over its name
  about_logo@2x.png             80 x 80 pt   the same logo, the share sheet's picture when a share brings none
  about_qq, about_weixin, about_weibo  30 x 30 pt  the about page's rows: a group of two people, two
                                speech bubbles, a broadcast mark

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


def hint(w, h, ax, ay, bx, by, ring=True):
    """A ring (the finger) at (bx, by) and an arrow from (ax, ay) to it; without the ring, the
    arrow's tip is at (bx, by)."""
    def shade(x, y):
        if ring and abs(math.hypot(x - bx, y - by) - 22) < 4:
            return WHITE
        if ring and math.hypot(x - bx, y - by) < 9:
            return WHITE
        ang = math.atan2(by - ay, bx - ax)
        back = 30 if ring else 3
        tipx, tipy = bx - back * math.cos(ang), by - back * math.sin(ang)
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


OPTION_COLOURS = [(226, 96, 84, 255), (240, 170, 60, 255), (41, 182, 178, 255), (140, 110, 210, 255)]


def star(u, v, r=.32, inner=.14, points=5):
    ang = math.atan2(v, u) + math.pi / 2
    d = math.hypot(u, v)
    sector = (ang % (2 * math.pi / points)) / (2 * math.pi / points)
    edge = inner + (r - inner) * abs(1 - 2 * sector)
    return d < edge


def heart(u, v):
    u, v = u / .3, -(v + .04) / .3
    return (u * u + v * v - 1) ** 3 - u * u * v ** 3 < 0


def in_triangle(u, v, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    d1, d2, d3 = side((u, v), a, b), side((u, v), b, c), side((u, v), c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def glyph(kind, u, v):
    """Whether (u, v), centred on 0, lies on the glyph."""
    if kind == 'sword':  # a blade with its guard, point up-right
        return seg(u, v, -.22, .22, .2, -.2) < .035 or seg(u, v, -.2, .06, -.06, .2) < .03
    if kind == 'note':  # a music note
        return math.hypot(u + .08, v - .17) < .1 or (.0 < u < .04 and -.25 < v < .17) or seg(u, v, .02, -.25, .18, -.15) < .03
    if kind == 'tv':  # a screen on a stand with two aerials
        screen = abs(u) < .26 and -.12 < v < .2
        hole = abs(u) < .2 and -.07 < v < .15
        return (screen and not hole) or seg(u, v, -.12, .26, .12, .26) < .025 or \
            seg(u, v, 0, -.12, -.12, -.28) < .02 or seg(u, v, 0, -.12, .12, -.28) < .02
    if kind == 'brush':  # a paintbrush with a drop of paint
        return seg(u, v, .24, -.24, -.04, .04) < .035 or math.hypot(u + .1, v - .1) < .08 or \
            seg(u, v, -.1, .1, -.2, .24) < .04
    if kind == 'book':  # an open book: two pages dipping to the spine, with lines of text
        top = -.2 + .05 * (1 - abs(u) / .3)
        if not (.025 < abs(u) < .3 and top < v < top + .34):
            return False
        return not (.08 < abs(u) < .24 and any(abs(v - top - k) < .014 for k in (.1, .17, .24)))
    if kind == 'scroll':  # a hanging scroll with its rods and two lines of verse
        if abs(v + .25) < .03 and abs(u) < .2 or abs(v - .25) < .03 and abs(u) < .2:
            return True
        if abs(u) < .15 and abs(v) < .22:
            return not any(abs(u - k) < .018 and abs(v) < .15 for k in (-.05, .05))
        return False
    if kind == 'flame':  # a flame: a drop pointing up with a notch
        d = math.hypot(u, v - .08)
        return d < .2 or (v < .08 and abs(u) < .2 * (v + .3) / .38 and v > -.3)
    if kind == 'strip':  # a strip comic: a tall page of three panels
        if not (abs(u) < .16 and abs(v) < .3):
            return False
        return not (abs(u) < .12 and any(abs(v - c) < .075 for c in (-.19, 0, .19)))
    if kind == 'heart':
        return heart(u, v)
    if kind == 'shirt':  # a jacket: body, sleeves and a collar
        body = abs(u) < .16 and -.2 < v < .26
        sleeves = seg(u, v, -.16, -.16, -.3, .04) < .06 or seg(u, v, .16, -.16, .3, .04) < .06
        collar = math.hypot(u, v + .22) < .07
        return (body or sleeves) and not collar
    if kind == 'friends':  # two people side by side
        return any(math.hypot(u - cx, v + .1) < .085 or (v < .25 and math.hypot(u - cx, v - .2) < .15 and v > .02)
                   for cx in (-.13, .13))
    if kind == 'wolf':  # a wolf's head: long pointed ears and a muzzle
        head = math.hypot(u, v) < .19 or seg(u, v, 0, .04, 0, .26) < .08
        ears = any(abs(u - s * .12) < .06 * (v + .38) / .2 and -.38 < v < -.1 for s in (-1, 1))
        eye = any(math.hypot(u - s * .07, v + .03) < .025 for s in (-1, 1))
        return (head or ears) and not eye
    if kind == 'cat':  # a cat's head: a round face, pointed ears and whiskers
        face = math.hypot(u, v - .04) < .2
        ears = any(in_triangle(u, v, (s * .04, -.12), (s * .2, -.02), (s * .18, -.3)) for s in (-1, 1))
        eye = any(math.hypot(u - s * .07, v) < .028 for s in (-1, 1))
        whisker = any(seg(u, v, s * .12, .09, s * .3, .06 + k) < .01 for s in (-1, 1) for k in (0, .06))
        return ((face or ears) and not eye) or whisker
    if kind == 'dog':  # a paw
        return math.hypot(u, v - .1) < .15 or any(math.hypot(u - px, v - py) < .07
                                                  for px, py in ((-.18, -.12), (-.06, -.22), (.06, -.22), (.18, -.12)))
    if kind == 'hamster':  # a round face with round ears and full cheeks
        face = (u / .26) ** 2 + ((v - .04) / .22) ** 2 < 1
        ears = any(math.hypot(u - s * .17, v + .17) < .08 for s in (-1, 1))
        eye = any(math.hypot(u - s * .08, v) < .025 for s in (-1, 1))
        return (face or ears) and not eye
    if kind == 'fist':  # two hands held together in a salute: a fist and the palm over it
        fist = math.hypot(u + .06, v - .02) < .17
        grooves = any(abs(u - k) < .012 for k in (-.14, -.06, .02)) and -.16 < v < -.04
        palm = (.1 < u < .22 and -.16 < v < .2) or math.hypot(u - .16, v + .16) < .06
        return (fist and not grooves) or palm
    if kind == 'smile':  # a smiling face
        r = math.hypot(u, v)
        ring = abs(r - .27) < .03
        eyes = any(math.hypot(u - s * .1, v + .08) < .035 for s in (-1, 1))
        mouth = abs(math.hypot(u, v + .02) - .16) < .025 and v > .04
        return ring or eyes or mouth
    if kind == 'chibi':  # a big head on a small body, with large eyes
        head = math.hypot(u, v + .04) < .24
        fringe = -.2 < v < -.1 and math.hypot(u, v + .04) < .24 and abs((u * 40) % 2 - 1) < .5
        eye = any((u - s * .09) ** 2 / .0025 + (v - .02) ** 2 / .005 < 1 for s in (-1, 1))
        shine = any(math.hypot(u - s * .09 + .015, v - .0) < .018 for s in (-1, 1))
        mouth = abs(u) < .03 and abs(v - .13) < .012
        return head and not fringe and (not eye or shine) and not mouth
    if kind == 'play':  # a film frame with a play mark
        frame = abs(u) < .28 and abs(v) < .2 and not (abs(u) < .22 and abs(v) < .14)
        triangle = -.07 < u < .1 and abs(v) < (.1 - u) * .55
        return frame or triangle
    return abs(u) + abs(v) < .27  # a diamond


# Each answer's picture, question by question, in the order of resources/question.json.
OPTION_GLYPHS = [
    ('sword', 'note', 'tv', 'brush'),         # 江湖闯荡, 古风老歌, 追新番, 同人小图
    ('book', 'scroll', 'flame', 'strip'),     # 金庸全集, 唐诗三百首, 热血少年漫画, 条漫合集
    ('sword', 'heart', 'shirt', 'friends'),   # 好武功, 好情缘, 帅气的时装, 沙雕队友
    ('wolf', 'cat', 'dog', 'hamster'),        # 狼, 猫, 柴犬, 仓鼠
    ('fist', 'smile', 'chibi', 'play'),       # 抱拳, 微笑, 二次元大头, 魔性动图
]


def option_picture(colour, kind):
    def shade(x, y):
        u, v = x / 110 - .5, y / 110 - .5
        if math.hypot(u, v) > .5:
            return None
        return WHITE if glyph(kind, u, v) else colour
    return shade


def background(x, y):
    t = y / 1334
    c = (int(250 - 20 * t), int(252 - 8 * t), int(252 - 4 * t), 255)
    for cx, cy, r, tint in ((680, 140, 220, (220, 240, 240)), (60, 1240, 260, (236, 230, 246))):
        if math.hypot(x - cx, y - cy) < r:
            return (tint[0], tint[1], tint[2], 255)
    return c


def badge(symbol, ring, fill):
    def shade(x, y):
        u, v = x / 400 - .5, y / 400 - .5
        d = math.hypot(u, v)
        if d > .46:
            return None
        if d > .41:
            return ring
        u, v = u * 1.3, v * 1.3
        if symbol == 'swords':
            if seg(u, v, -.28, .28, .26, -.26) < .03 or seg(u, v, .28, .28, -.26, -.26) < .03:
                return WHITE
            if seg(u, v, -.26, .08, -.08, .26) < .028 or seg(u, v, .26, .08, .08, .26) < .028:
                return WHITE
        else:
            if star(u, v, .34, .15):
                return WHITE
            for px, py in ((.3, -.3), (-.32, .22), (.3, .26)):
                if abs(u - px) + abs(v - py) < .05:
                    return WHITE
        return fill
    return shade


def arc(cx, cy, rx, ry, a0, a1, n=18):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy - ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# Letters as strokes in a box one unit high (0 the top, 1 the baseline), with their advance.
LETTERS = {
    'K': (.55, [[(0, 0), (0, 1)], [(.5, 0), (0, .58)], [(.16, .42), (.52, 1)]]),
    'e': (.5, [[(.02, .7), (.44, .7)], arc(.23, .7, .22, .3, 0, 315)]),
    's': (.42, [arc(.2, .55, .18, .15, 20, 270), arc(.2, .85, .18, .15, 90, -160)]),
    't': (.4, [[(.14, .15), (.14, .88), (.22, .99), (.36, .99)], [(0, .42), (.34, .42)]]),
    'r': (.38, [[(0, .4), (0, 1)], [(0, .62), (.1, .46), (.32, .4)]]),
    'l': (.12, [[(.05, 0), (.05, 1)]]),
}


def word_strokes(text, x0, y0, size):
    strokes = []
    x = x0
    for ch in text:
        adv, parts = LETTERS[ch]
        for part in parts:
            strokes.append([(x + px * size, y0 + py * size) for px, py in part])
        x += (adv + .12) * size
    return strokes, x - .12 * size - x0


def near_strokes(x, y, strokes, width):
    for line in strokes:
        for (ax, ay), (bx, by) in zip(line, line[1:]):
            if seg(x, y, ax, ay, bx, by) < width:
                return True
    return False


def app_icon():
    size = 24
    _, w = word_strokes('Kestrel', 0, 0, size)
    letters, _ = word_strokes('Kestrel', (160 - w) / 2, 104, size)
    wings = [[(26, 52), (52, 40), (80, 62), (108, 40), (134, 52)]]
    tail = [[(80, 62), (80, 86)], [(80, 86), (72, 94)], [(80, 86), (88, 94)]]

    def shade(x, y):
        cx = min(max(x, 36), 124)
        cy = min(max(y, 36), 124)
        if math.hypot(x - cx, y - cy) > 36:
            return None
        if near_strokes(x, y, letters, 2.2) or near_strokes(x, y, wings, 5) or near_strokes(x, y, tail, 4):
            return WHITE
        if math.hypot(x - 80, y - 58) < 8:
            return WHITE
        t = y / 160
        return (int(52 - 20 * t), int(196 - 40 * t), int(190 - 30 * t), 255)
    return shade


def about_icon(kind):
    colours = {'qq': (18, 150, 219, 255), 'weixin': (40, 178, 60, 255), 'weibo': (230, 80, 50, 255)}

    def shade(x, y):
        u, v = x / 60 - .5, y / 60 - .5
        if math.hypot(u, v) > .5:
            return None
        if kind == 'qq':  # two people
            for px, s_ in ((-.1, 1), (.12, .85)):
                if math.hypot(u - px, v + .12 * s_) < .1 * s_:
                    return WHITE
                if math.hypot(u - px, v - .22) < .18 * s_ and v < .24 and v > .06:
                    return WHITE
        elif kind == 'weixin':  # two speech bubbles
            if (u + .08) ** 2 / .05 + (v + .06) ** 2 / .03 < 1 or seg(u, v, -.2, .06, -.24, .16) < .04:
                return WHITE
            if (u - .12) ** 2 / .035 + (v - .12) ** 2 / .022 < 1 or seg(u, v, .22, .2, .26, .28) < .035:
                return WHITE
        else:  # a broadcast mark: a dot and two waves
            r = math.hypot(u + .16, v - .16)
            ang = math.degrees(math.atan2(-(v - .16), u + .16))
            if r < .07:
                return WHITE
            if 5 < ang < 85 and (abs(r - .2) < .035 or abs(r - .32) < .035):
                return WHITE
        return colours[kind]
    return shade


def main():
    for name in ('AppIcon60x60@2x.png', 'about_logo@2x.png'):
        write_png(name, 160, 160, render(160, 160, app_icon(), 3))
    for kind in ('qq', 'weixin', 'weibo'):
        write_png('about_%s@2x.png' % kind, 60, 60, render(60, 60, about_icon(kind), 4))
    write_png('question_bk@2x.png', 750, 1334, render(750, 1334, background, 1))
    for q in range(5):
        for o, letter in enumerate('abcd'):
            name = 'question%d-%s@2x.png' % (q + 1, letter)
            write_png(name, 110, 110, render(110, 110, option_picture(OPTION_COLOURS[o], OPTION_GLYPHS[q][o]), 2))
    write_png('answer_ab@2x.png', 400, 400, render(400, 400, badge('swords', (214, 166, 39, 255), (196, 78, 64, 255)), 2))
    write_png('answer_cd@2x.png', 400, 400, render(400, 400, badge('star', (214, 166, 39, 255), (41, 182, 178, 255)), 2))
    write_png('user_selected@2x.png', 36, 36, render(36, 36, lambda x, y: check(x * 44 / 36, y * 44 / 36), 4))
    write_png('preference_refresh@2x.png', 28, 28, render(28, 28, refresh, 4))
    write_png('icon_check_account@2x.png', 44, 44, render(44, 44, check, 4))
    write_png('icon_plug@2x.png', 144, 144, render(144, 144, plug, 2))
    write_png('guide_rect@2x.png', 200, 120, render(200, 120, rounded_frame(200, 120, 16, 5)))
    # name: pixel size, the arrow's start, the ring's centre (or the arrow's tip)
    hints = {
        'guide_channel': (240, 120, 20, 100, 200, 40),
        'guide_category': (480, 300, 260, 250, 455, 33),
        'guide_tool': (240, 250, 30, 40, 200, 219),
        'guide_alltools': (300, 200, 20, 180, 250, 60),
        'guide_game_switch': (220, 200, 66, 160, 6, 6),
        'guide_tweet': (460, 300, 240, 250, 424, 33),
        'guide_reflesh_channel': (240, 228, 50, 200, 192, 30),
    }
    for name, (w, h, ax, ay, bx, by) in hints.items():
        shade = hint(w, h, ax, ay, bx, by, ring=name != 'guide_game_switch')
        write_png(name + '@2x.png', w, h, render(w, h, shade, 2))


if __name__ == '__main__':
    main()
