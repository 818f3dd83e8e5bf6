#!/usr/bin/env python3
"""Writes the input panel's resources under resources/:

- EmoticonWeibo.bundle: the emoticon groups. "emoticons.plist" lists the groups in keyboard
  order ("packages", each with its "id"); the folder named by a group's id holds its
  "info.plist" (the group: "id", names, "emoticons" with "chs", "cht", "png", "code",
  "type") and its pictures (name@2x.png); "additional/<id>/info.json" adds emoticons in
  front of a group's. Property lists hold JSON.
- ResourceWeibo.bundle: the emoticon keyboard's own pictures and the post cards' icons.
- The input panel's toolbar and emoji-panel pictures beside the bundles (name@2x.png).
- emoji.json: emoji strings grouped by set ("people", "nature", "food", "activity",
  "places", "objects", "symbols", "flags"), read from the Unicode emoji test file of
  Debian's unicode-data package (/usr/share/unicode/emoji/emoji-test.txt): fully-qualified
  emoji of the Unicode versions the app's emoji font draws, without skin-tone variants.

Every picture is drawn here. Run it from anywhere (needs: apt-get install unicode-data):
    python3 scripts/make_emoticon_resources.py
"""
import json
import math
import os

import png_file

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
EMOJI_TEST = "/usr/share/unicode/emoji/emoji-test.txt"
SCALE = 2


# ---- PNG writing and a small anti-aliased painter ------------------------------------------

def png(width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, straight alpha."""
    return png_file.encode(width, height, (bytes(c for px in row for c in px) for row in pixels))


class Canvas:
    """A picture in points (drawn at SCALE); shapes are coverage functions over points."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.pw, self.ph = int(width * SCALE), int(height * SCALE)
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * self.pw for _ in range(self.ph)]  # premultiplied floats

    def paint(self, inside, colour, alpha=1.0):
        """inside(x, y) -> bool in points; 4 × 4 samples per pixel."""
        r, g, b = (c / 255.0 for c in colour)
        n = 4
        for j in range(self.ph):
            for i in range(self.pw):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if inside((i + (sx + 0.5) / n) / SCALE, (j + (sy + 0.5) / n) / SCALE):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (n * n)
                pr, pg, pb, pa = self.px[j][i]
                self.px[j][i] = (r * a + pr * (1 - a), g * a + pg * (1 - a), b * a + pb * (1 - a), a + pa * (1 - a))

    def write(self, path):
        rows = []
        for row in self.px:
            out = []
            for pr, pg, pb, pa in row:
                if pa <= 0:
                    out.append((0, 0, 0, 0))
                else:
                    out.append(tuple(min(255, round(c / pa * 255)) for c in (pr, pg, pb)) + (round(pa * 255),))
            rows.append(out)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png(self.pw, self.ph, rows))


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width / 2) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= (r + width / 2) ** 2


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy or 1)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def arc(cx, cy, r, start, end, width):
    """An arc of a circle between two angles in degrees (0 = right, 90 = down)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return start <= a <= end if start <= end else (a >= start or a <= end)
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def heart(cx, cy, size):
    def inside(x, y):
        u, v = (x - cx) / size, -(y - cy) / size + 0.25
        return (u * u + v * v - 0.5) ** 3 - u * u * v ** 3 * 1.2 <= 0
    return inside


# ---- Emoticon faces -------------------------------------------------------------------------

YELLOW = (255, 204, 51)
DARK = (92, 60, 20)
RED = (230, 70, 70)
PINK = (255, 140, 150)
BLUE = (90, 160, 230)
WHITE = (255, 255, 255)


def face(eyes, mouth, extra=(), base=YELLOW):
    """A 32-point face: a round head, then eyes, mouth and extras as (shape, colour)."""
    c = Canvas(32, 32)
    c.paint(circle(16, 16, 14.5), (214, 150, 20))
    c.paint(circle(16, 16, 13.5), base)
    for shape, colour in list(eyes) + list(mouth) + list(extra):
        c.paint(shape, colour)
    return c


def dot_eyes(dy=0):
    return [(circle(11, 13 + dy, 2), DARK), (circle(21, 13 + dy, 2), DARK)]


def arc_eyes(up=True):
    if up:
        return [(arc(11, 14, 3, 200, 340, 1.6), DARK), (arc(21, 14, 3, 200, 340, 1.6), DARK)]
    return [(arc(11, 12, 3, 20, 160, 1.6), DARK), (arc(21, 12, 3, 20, 160, 1.6), DARK)]


def smile(width=1.8):
    return [(arc(16, 17, 7, 30, 150, width), DARK)]


def frown():
    return [(arc(16, 27, 6, 215, 325, 1.8), DARK)]


def open_mouth(r=3.5):
    return [(circle(16, 22, r), DARK), (circle(16, 23.5, r * 0.5), RED)]


def grin():
    return [(lambda x, y: (x - 16) ** 2 + (y - 19) ** 2 <= 49 and y >= 19, DARK),
            (lambda x, y: (x - 16) ** 2 + (y - 19) ** 2 <= 25 and y >= 22.5, RED)]


def flat_mouth():
    return [(segment(11, 22, 21, 22, 1.8), DARK)]


def blush():
    return [(circle(8, 19, 2.6), PINK), (circle(24, 19, 2.6), PINK)]


def tear():
    return [(lambda x, y: (x - 8) ** 2 + (y - 21) ** 2 <= 6 or (abs(x - 8) <= 2.2 * (y - 15) / 6 and 15 <= y <= 21), BLUE)]


def sweat():
    return [(lambda x, y: (x - 25) ** 2 + (y - 9) ** 2 <= 5 or (abs(x - 25) <= 2 * (y - 4) / 5 and 4 <= y <= 9), BLUE)]


def angry_brows():
    return [(segment(7, 9, 13, 11, 1.8), DARK), (segment(25, 9, 19, 11, 1.8), DARK)]


def x_eyes():
    return [(segment(9, 11, 13, 15, 1.6), DARK), (segment(13, 11, 9, 15, 1.6), DARK),
            (segment(19, 11, 23, 15, 1.6), DARK), (segment(23, 11, 19, 15, 1.6), DARK)]


def glasses():
    return [(rounded(6, 10, 14.5, 16, 2), (40, 40, 40)), (rounded(17.5, 10, 26, 16, 2), (40, 40, 40)),
            (segment(14, 12, 18, 12, 1.4), (40, 40, 40))]


def heart_eyes():
    return [(heart(11, 13, 3.2), RED), (heart(21, 13, 3.2), RED)]


def question():
    return [(arc(26, 7, 3, 180, 90, 1.6), (60, 110, 200)), (segment(26, 10, 26, 12, 1.6), (60, 110, 200)),
            (circle(26, 14.5, 0.9), (60, 110, 200))]


def zzz():
    return [(segment(22, 4, 27, 4, 1.2), BLUE), (segment(27, 4, 22, 9, 1.2), BLUE), (segment(22, 9, 27, 9, 1.2), BLUE)]


def picture_thumb():
    c = Canvas(32, 32)
    c.paint(rounded(10, 14, 24, 28, 3), YELLOW)
    c.paint(rounded(12, 4, 17.5, 17, 2.5), YELLOW)
    c.paint(rounded(6, 15, 10.5, 28, 1.5), (214, 150, 20))
    return c


def picture_clap():
    c = Canvas(32, 32)
    c.paint(rounded(6, 8, 16, 26, 4), YELLOW)
    c.paint(rounded(15, 6, 25, 24, 4), (255, 220, 110))
    c.paint(segment(20, 2, 22, 4, 1.4), (214, 150, 20))
    c.paint(segment(26, 5, 28, 4, 1.4), (214, 150, 20))
    return c


def picture_heart(broken=False):
    c = Canvas(32, 32)
    c.paint(heart(16, 16, 11), RED)
    if broken:
        c.paint(union(segment(15, 6, 18, 13, 1.6), segment(18, 13, 14, 19, 1.6), segment(14, 19, 17, 27, 1.6)), WHITE)
    return c


def picture_flower():
    c = Canvas(32, 32)
    c.paint(segment(16, 17, 16, 30, 1.8), (70, 160, 70))
    for k in range(5):
        a = math.radians(72 * k - 90)
        c.paint(circle(16 + 6 * math.cos(a), 13 + 6 * math.sin(a), 4.6), (250, 120, 160))
    c.paint(circle(16, 13, 3.6), YELLOW)
    return c


def picture_cake():
    c = Canvas(32, 32)
    c.paint(rounded(5, 16, 27, 28, 2), (240, 200, 150))
    c.paint(rect(5, 20, 27, 22), (250, 130, 160))
    c.paint(rect(15, 8, 17, 16), (120, 170, 230))
    c.paint(circle(16, 6.5, 1.8), (255, 150, 40))
    return c


def picture_sword():
    c = Canvas(32, 32)
    c.paint(segment(8, 24, 25, 7, 3.2), (180, 190, 205))
    c.paint(segment(7, 19, 13, 25, 2.4), (150, 100, 50))
    c.paint(segment(4, 28, 9, 23, 2.6), (110, 70, 40))
    return c


def picture_trophy():
    c = Canvas(32, 32)
    c.paint(ring(9, 12, 4, 1.8), (230, 170, 30))
    c.paint(ring(23, 12, 4, 1.8), (230, 170, 30))
    c.paint(lambda x, y: 6 <= y <= 18 and abs(x - 16) <= 8 - max(0, y - 12) * 0.8, (250, 195, 40))
    c.paint(rect(14.5, 18, 17.5, 23), (230, 170, 30))
    c.paint(rounded(10, 23, 22, 27, 1.2), (150, 100, 50))
    return c


DEFAULT_GROUP = [
    # (chs, cht, png, picture)
    ("[微笑]", None, "d_weixiao", lambda: face(dot_eyes(), smile())),
    ("[哈哈]", None, "d_haha", lambda: face(arc_eyes(), grin())),
    ("[可爱]", "[可愛]", "d_keai", lambda: face(dot_eyes(), smile(), blush())),
    ("[害羞]", None, "d_haixiu", lambda: face(arc_eyes(False), smile(1.4), blush())),
    ("[大哭]", None, "d_daku", lambda: face(arc_eyes(False), open_mouth(3), tear())),
    ("[委屈]", None, "d_weiqu", lambda: face(dot_eyes(1), frown(), tear())),
    ("[生气]", "[生氣]", "d_shengqi", lambda: face(dot_eyes(1), frown(), angry_brows(), base=(255, 160, 90))),
    ("[惊讶]", "[驚訝]", "d_jingya", lambda: face(dot_eyes(-1), open_mouth(3.5))),
    ("[晕]", "[暈]", "d_yun", lambda: face(x_eyes(), open_mouth(2.5))),
    ("[睡]", None, "d_shui", lambda: face(arc_eyes(False), flat_mouth(), zzz())),
    ("[酷]", None, "d_ku", lambda: face(glasses(), smile())),
    ("[汗]", None, "d_han", lambda: face(dot_eyes(), flat_mouth(), sweat())),
    ("[花心]", None, "d_huaxin", lambda: face(heart_eyes(), smile())),
    ("[疑问]", "[疑問]", "d_yiwen", lambda: face(dot_eyes(), flat_mouth(), question())),
    ("[偷笑]", None, "d_touxiao", lambda: face(arc_eyes(), smile(1.4), blush())),
    ("[抓狂]", None, "d_zhuakuang", lambda: face(x_eyes(), grin(), angry_brows())),
    ("[衰]", None, "d_shuai", lambda: face(dot_eyes(2), frown(), sweat(), base=(230, 215, 160))),
    ("[困]", None, "d_kun", lambda: face(arc_eyes(False), open_mouth(2), zzz())),
    ("[鄙视]", "[鄙視]", "d_bishi", lambda: face(arc_eyes(False), frown(), base=(250, 215, 90))),
    ("[怒]", None, "d_nu", lambda: face(dot_eyes(1), open_mouth(3), angry_brows(), base=(240, 110, 80))),
    ("[亲亲]", "[親親]", "d_qinqin", lambda: face(arc_eyes(False), [(heart(17, 22, 3), RED)], blush())),
    ("[思考]", None, "d_sikao", lambda: face(dot_eyes(-1), flat_mouth(), question())),
    ("[赞]", "[讚]", "h_zan", picture_thumb),
    ("[鼓掌]", None, "h_guzhang", picture_clap),
    ("[心]", None, "l_xin", lambda: picture_heart()),
    ("[伤心]", "[傷心]", "l_shangxin", lambda: picture_heart(True)),
    ("[鲜花]", "[鮮花]", "o_xianhua", picture_flower),
    ("[蛋糕]", None, "o_dangao", picture_cake),
]

ADDITIONAL = [
    ("[出击]", "[出擊]", "g_chuji", picture_sword),
    ("[冠军]", "[冠軍]", "g_guanjun", picture_trophy),
]

EMOJI_GROUP = [0x1F600, 0x1F604, 0x1F602, 0x1F60A, 0x1F60D, 0x1F618, 0x1F61C, 0x1F60E, 0x1F62D, 0x1F621,
               0x1F631, 0x1F634, 0x1F914, 0x1F644, 0x1F62E, 0x1F44D, 0x1F44F, 0x1F64F, 0x1F4AA, 0x270C,
               0x2764, 0x1F494, 0x1F339, 0x1F382, 0x1F389, 0x1F3AE, 0x1F3C6, 0x1F525, 0x2B50, 0x1F31F]


def emoticon_entry(chs, cht, name):
    return {"chs": chs, "cht": cht or chs, "gif": name + ".gif", "png": name + ".png", "code": "", "type": "0"}


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=1)
        f.write("\n")


def emoticon_bundle():
    bundle = os.path.join(ROOT, "EmoticonWeibo.bundle")
    default_id, emoji_id = "com.kestrel.default", "com.kestrel.emoji"
    write_json(os.path.join(bundle, "emoticons.plist"), {
        "packages": [{"id": default_id}, {"id": emoji_id}],
        "version": 1,
    })
    group = os.path.join(bundle, default_id)
    for chs, cht, name, draw in DEFAULT_GROUP:
        draw().write(os.path.join(group, name + "@2x.png"))
    write_json(os.path.join(group, "info.plist"), {
        "id": default_id, "group_name_cn": "默认", "group_name_en": "Default", "group_name_tw": "默認",
        "display_only": 0, "group_type": 0, "version": 1,
        "emoticons": [emoticon_entry(chs, cht, name) for chs, cht, name, _ in DEFAULT_GROUP],
    })
    extra = os.path.join(bundle, "additional", default_id)
    for chs, cht, name, draw in ADDITIONAL:
        draw().write(os.path.join(extra, name + "@2x.png"))
    write_json(os.path.join(extra, "info.json"), {
        "id": default_id, "emoticons": [emoticon_entry(chs, cht, name) for chs, cht, name, _ in ADDITIONAL],
    })
    write_json(os.path.join(bundle, emoji_id, "info.plist"), {
        "id": emoji_id, "group_name_cn": "Emoji", "group_name_en": "Emoji", "group_name_tw": "Emoji",
        "display_only": 0, "group_type": 1, "version": 1,
        "emoticons": [{"chs": "", "cht": "", "gif": "", "png": "", "code": "0x%x" % code, "type": "1"}
                      for code in EMOJI_GROUP],
    })


# ---- Keyboard pictures ----------------------------------------------------------------------

GREY = (136, 136, 136)
TINT = (51, 194, 190)


def delete_key(colour, size=(28, 20)):
    w, h = size
    c = Canvas(w, h)
    outline = lambda x, y: (x >= 7 and abs(y - h / 2) <= h / 2 - 2 and x <= w - 2) or \
        (2 <= x < 7 and abs(y - h / 2) <= (x - 2) * (h / 2 - 2) / 5)
    inner = lambda x, y: (x >= 8 and abs(y - h / 2) <= h / 2 - 3.4 and x <= w - 3.4) or \
        (3.8 <= x < 8 and abs(y - h / 2) <= (x - 3.8) * (h / 2 - 3.4) / 4.2)
    c.paint(outline, colour)
    c.paint(inner, WHITE)
    c.paint(segment(13, h / 2 - 3.5, 20, h / 2 + 3.5, 1.6), colour)
    c.paint(segment(20, h / 2 - 3.5, 13, h / 2 + 3.5, 1.6), colour)
    return c


def magnifier():
    """A balloon: a rounded head over a stem that narrows down to the key below."""
    c = Canvas(64, 92)

    def balloon(inset):
        head = rounded(2 + inset, 2 + inset, 62 - inset, 60 - inset, 14 - inset)
        top, bottom = 46.0, 90.0 - inset

        def stem(x, y):
            if not top <= y <= bottom:
                return False
            t = (y - top) / (90.0 - top)
            half = 26 - 14 * t - inset
            return abs(x - 32) <= half
        return union(head, stem)

    c.paint(balloon(0), (190, 190, 190))
    c.paint(balloon(1), (252, 252, 252))
    return c


def bar_background():
    c = Canvas(8, 37)
    c.paint(rect(0, 0, 8, 37), (245, 245, 245))
    c.paint(rect(0, 0, 8, 0.5), (222, 222, 222))
    return c


def tab_background(fill):
    c = Canvas(8, 37)
    c.paint(rect(0, 0, 8, 37), fill)
    c.paint(rect(7.5, 0, 8, 37), (200, 200, 200))
    return c


def card_icon(kind):
    c = Canvas(16, 16)
    c.paint(rounded(0, 0, 16, 16, 3), {"movie": (82, 126, 173), "book": (150, 110, 70), "music": (220, 90, 120),
                                       "location": (70, 160, 90), "stock": (230, 130, 40)}[kind])
    mark = {
        "movie": rect(4, 5, 12, 11),
        "book": union(rect(4, 4, 7.5, 12), rect(8.5, 4, 12, 12)),
        "music": union(circle(6, 11, 2), segment(7.6, 11, 7.6, 4, 1.2), segment(7.6, 4, 11.5, 5, 1.2)),
        "location": union(circle(8, 7, 3.4), lambda x, y: 7 <= y <= 13 and abs(x - 8) <= (13 - y) * 0.5),
        "stock": union(segment(3, 11, 7, 7, 1.4), segment(7, 7, 9, 9, 1.4), segment(9, 9, 13, 4, 1.4)),
    }[kind]
    c.paint(mark, WHITE)
    return c


def resource_bundle():
    bundle = os.path.join(ROOT, "ResourceWeibo.bundle")
    delete_key(GREY).write(os.path.join(bundle, "compose_emotion_delete@2x.png"))
    magnifier().write(os.path.join(bundle, "emoticon_keyboard_magnifier@2x.png"))
    bar_background().write(os.path.join(bundle, "compose_emotion_table_right_normal@2x.png"))
    tab_background((170, 170, 170)).write(os.path.join(bundle, "compose_emotion_table_left_normal@2x.png"))
    tab_background((236, 236, 236)).write(os.path.join(bundle, "compose_emotion_table_left_selected@2x.png"))
    for kind in ("movie", "book", "music", "location", "stock"):
        card_icon(kind).write(os.path.join(bundle, "timeline_card_small_%s@2x.png" % kind))


def toolbar_icon(kind, colour):
    c = Canvas(27, 27)
    if kind == "pic":
        c.paint(rounded(2, 4, 25, 23, 3), colour)
        c.paint(rounded(3.6, 5.6, 23.4, 21.4, 2), WHITE)
        c.paint(lambda x, y: 20.5 >= y >= 13 + abs(x - 10) * 0.9 and 4 <= x <= 22, colour)
        c.paint(circle(18, 10, 2), colour)
    elif kind == "emoj":
        c.paint(ring(13.5, 13.5, 10.5, 1.7), colour)
        c.paint(circle(9.5, 11, 1.5), colour)
        c.paint(circle(17.5, 11, 1.5), colour)
        c.paint(arc(13.5, 13.5, 6, 25, 155, 1.7), colour)
    else:  # record
        c.paint(rounded(9.5, 2.5, 17.5, 16.5, 4), colour)
        c.paint(arc(13.5, 11, 7, 0, 180, 1.7), colour)
        c.paint(segment(13.5, 18, 13.5, 23, 1.7), colour)
        c.paint(segment(9, 23.5, 18, 23.5, 1.7), colour)
    return c


def close_button():
    c = Canvas(20, 20)
    c.paint(circle(10, 10, 9), (0, 0, 0), 0.55)
    c.paint(segment(6.5, 6.5, 13.5, 13.5, 1.6), WHITE)
    c.paint(segment(13.5, 6.5, 6.5, 13.5, 1.6), WHITE)
    return c


def panel_pictures():
    for kind in ("pic", "emoj", "record"):
        toolbar_icon(kind, GREY).write(os.path.join(ROOT, "icon_%s_normal@2x.png" % kind))
        toolbar_icon(kind, TINT).write(os.path.join(ROOT, "icon_%s_select@2x.png" % kind))
    delete_key(GREY, (30, 22)).write(os.path.join(ROOT, "icon_delete_emoji@2x.png"))
    close_button().write(os.path.join(ROOT, "btn_close@2x.png"))


# ---- The emoji list -------------------------------------------------------------------------

SETS = {
    "Smileys & Emotion": "people", "People & Body": "body", "Animals & Nature": "nature",
    "Food & Drink": "food", "Activities": "activity", "Travel & Places": "places",
    "Objects": "objects", "Symbols": "symbols", "Flags": "flags",
}
SKIN_TONES = set(range(0x1F3FB, 0x1F400))
NEWEST_VERSION = 15.0  # what the emoji font on the machines (Noto Color Emoji 2.042) draws


def emoji_list():
    sets = {name: [] for name in dict.fromkeys(SETS.values())}
    top = group = None
    with open(EMOJI_TEST, encoding="utf-8") as f:
        for line in f:
            if line.startswith("# group:"):
                top = SETS.get(line.split(":", 1)[1].strip())
                group = top
                continue
            if line.startswith("# subgroup:"):
                # Faces, then the hands, make the panel's "people" set; other people go to "body".
                if top == "body":
                    group = "people" if line.split(":", 1)[1].strip().startswith("hand") else "body"
                continue
            if group is None or line.startswith("#") or ";" not in line:
                continue
            codes, rest = line.split(";", 1)
            if not rest.strip().startswith("fully-qualified"):
                continue
            points = [int(c, 16) for c in codes.split()]
            if SKIN_TONES.intersection(points):
                continue
            version = float(rest.split("#", 1)[1].split()[1][1:])
            if version > NEWEST_VERSION:
                continue
            sets[group].append("".join(chr(p) for p in points))
    write_json(os.path.join(ROOT, "emoji.json"), sets)


def main():
    emoticon_bundle()
    resource_bundle()
    panel_pictures()
    emoji_list()


if __name__ == "__main__":
    main()
