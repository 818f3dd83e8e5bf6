#!/usr/bin/env python3
"""Writes the app's five skin bundles under resources/ (small generated PNG pictures), and
the UI kit's pictures that no skin changes (resources/<name>@2x.png).

Placeholders of a skin (all but the like hearts: grey outlines, or filled with the skin's colour
when liked) are filled with the skin's colour (their top-left pixel is exactly
that colour, so a test can tell which bundle a picture came from) and carry a white mark that
differs from name to name (the avatar placeholders a head and shoulders, 72 and 20 points); the loading frames are tiles of the skin's colour with a white
spinner whose bright dot moves round. The tab pictures sit on a transparent ground: speech
bubbles for the community, a compass for discover, a game pad for games and tools, a person
for the personal tab; grey outlines when not selected, filled with the skin's colour when
selected (the community one is exactly that colour at TAB_PROBE). The pull-down and network-failure
icons are drawn in the skin's colour on a transparent ground. The game zone's two buttons
(icon_review, icon_bbs, 145 × 45 points) carry their words, "精彩回顾" on a warm ground with a
play mark and "游戏论坛" on the skin's colour with two speech bubbles. "normal_skin" holds every
skinned picture; the other skins replace the pictures that change with a look and leave the
rest to "normal_skin".

Run it from anywhere: python3 scripts/make_skin_bundles.py
"""
import hashlib
import math
import os

import png_file
from make_game_pictures import Canvas, polygon
from make_security_icons import circle, rounded
from text_glyphs import Words, stamp

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

SKINS = {
    "normal_skin": (51, 194, 190),
    "doutuan_skin": (240, 170, 60),
    "shuangtingsan_skin": (90, 120, 200),
    "spring_skin": (227, 0, 37),
    "valentine_skin": (240, 75, 122),
}

TABS = [f"tabbar_{tab}_{state}" for tab in ("square", "find", "game", "me") for state in ("nor", "selected")]
TAB_SIZE = 50
TAB_PROBE = (16, 12)  # a pixel inside the community tab's front bubble, clear of its dots
LOADING = [f"icon_loading-{i}" for i in range(1, 31)]

# Pictures every skin replaces (points at 2x: the sizes are in pixels).
THEMED = (
    [(name, 67) for name in LOADING]
    + [
        ("avatar_placeholder", 144),
        ("small_avatar_placeholder", 40),
        ("button_sign", 92),
        ("button_signed", 92),
        ("icon_like_tool_bar_normal", 44),
        ("icon_like_tool_bar_selected", 44),
        ("photo_browser_icon_like_tweet", 44),
        ("photo_browser_icon_like_tweet_HL", 44),
        ("icon_good_selected", 44),
    ]
)
# Pictures only the normal skin holds.
NORMAL_ONLY = [
    ("channel_conver_placeholder", 80),
    ("photo_placeholder", 80),
    ("video_item_placeholder", 80),
    ("icon_search_create", 80),
    ("icon_review", 60),
    ("icon_bbs", 60),
    ("icon_createChannel_loading_cat", 75),
    ("icon_createChannel_Top_Message_Bg", 60),
]


def png(width, height, pixel):
    return png_file.encode(width, height, pixel_rows(width, height, pixel), png_file.RGB)


def rgba_png(width, height, pixel):
    return png_file.encode(width, height, pixel_rows(width, height, pixel))


def pixel_rows(width, height, pixel):
    return (b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))


# ---- Drawn icons: shapes tested at 4 x 4 points per pixel, so their edges are smooth. ----

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = 0 if dx == dy == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def stroke(points, width):
    """A polyline of the given width (unit coordinates)."""
    return lambda x, y: any(seg_dist(x, y, *points[i], *points[i + 1]) <= width / 2 for i in range(len(points) - 1))


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def arc(cx, cy, r, width, start, end):
    """A ring between the angles (degrees, clockwise from 3 o'clock)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (start <= a <= end) if start <= end else (a >= start or a <= end)
    return inside


def triangle(a, b, c):
    def inside(x, y):
        def side(p, q):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
        s1, s2, s3 = side(a, b), side(b, c), side(c, a)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, cut):
    return lambda x, y: shape(x, y) and not cut(x, y)


def icon(width, height, layers, ground=(0, 0, 0, 0)):
    """Layers of (shape over unit coordinates scaled to the width, RGBA colour), back to front."""
    def pixel(x, y):
        out = list(ground)
        for shape, colour in layers:
            hits = sum(shape((x + (i + 0.5) / 4) / width, (y + (j + 0.5) / 4) / width) for i in range(4) for j in range(4))
            if not hits:
                continue
            a = colour[3] / 255 * hits / 16
            base_a = out[3] / 255
            new_a = a + base_a * (1 - a)
            if new_a > 0:
                for k in range(3):
                    out[k] = round((colour[k] * a + out[k] * base_a * (1 - a)) / new_a)
            out[3] = round(new_a * 255)
        return tuple(out)
    return rgba_png(width, height, pixel)


# ---- Signed distances (negative inside), for shapes drawn both filled and as outlines. ----

def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_round_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def sd_polygon(points):
    def d(x, y):
        best = min(seg_dist(x, y, *points[i], *points[(i + 1) % len(points)]) for i in range(len(points)))
        inside = False
        for i in range(len(points)):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -best if inside else best
    return d


def sd_union(*parts):
    return lambda x, y: min(p(x, y) for p in parts)


def filled(sd):
    return lambda x, y: sd(x, y) <= 0


def outlined(sd, width):
    """The band of the given width just inside the shape's edge."""
    return lambda x, y: -width <= sd(x, y) <= 0


TAB_LINE = 0.075
WHITE = (255, 255, 255, 255)


def tab_icon(tab, selected, colour):
    """One tab's picture: the drawing's parts as (distance, detail shapes) in unit coordinates."""
    ink = colour + (255,) if selected else (145, 145, 145, 255)  # the bar's unselected title grey
    detail = WHITE if selected else ink
    body = (lambda sd: filled(sd)) if selected else (lambda sd: outlined(sd, TAB_LINE))
    if tab == "square":
        # Two speech bubbles, the front one over the back one with a gap between.
        front = sd_union(sd_round_rect(0.08, 0.16, 0.68, 0.6, 0.14), sd_polygon([(0.18, 0.55), (0.34, 0.55), (0.14, 0.74)]))
        back = sd_union(sd_round_rect(0.36, 0.36, 0.92, 0.76, 0.14), sd_polygon([(0.62, 0.7), (0.84, 0.7), (0.88, 0.9)]))
        # The back bubble stops short of the front one, outline and filling alike.
        back = minus(body(back), lambda x, y: front(x, y) <= 0.07)
        dots = union(*(disc(x, 0.38, 0.045) for x in (0.24, 0.38, 0.52)))
        layers = [(back, ink), (body(front), ink), (dots, detail)]
    elif tab == "find":
        # A compass: the dial with a needle, its north half solid.
        dial = sd_circle(0.5, 0.5, 0.4)
        north = triangle((0.5 - 0.09, 0.5 - 0.09), (0.5 + 0.09, 0.5 + 0.09), (0.72, 0.28))
        south = triangle((0.5 - 0.09, 0.5 - 0.09), (0.5 + 0.09, 0.5 + 0.09), (0.28, 0.72))
        if selected:
            layers = [(filled(dial), ink), (north, WHITE), (south, (255, 255, 255, 150)), (disc(0.5, 0.5, 0.04), ink)]
        else:
            south_line = outlined(sd_polygon([(0.41, 0.41), (0.59, 0.59), (0.28, 0.72)]), 0.05)
            layers = [(outlined(dial, TAB_LINE), ink), (north, ink), (south_line, ink)]
    elif tab == "game":
        # A game pad: the body with its two grips, a cross on the left and two buttons on the right.
        pad = sd_union(sd_round_rect(0.06, 0.28, 0.94, 0.66, 0.16), sd_circle(0.24, 0.64, 0.16), sd_circle(0.76, 0.64, 0.16))
        cross = union(rect(0.19, 0.445, 0.39, 0.505), rect(0.26, 0.375, 0.32, 0.575))
        buttons = union(disc(0.66, 0.53, 0.045), disc(0.77, 0.43, 0.045))
        layers = [(body(pad), ink), (cross, detail), (buttons, detail)]
    else:
        # A person: the head over the shoulders.
        head = sd_circle(0.5, 0.3, 0.17)
        shoulders = lambda x, y: max(sd_circle(0.5, 0.96, 0.38)(x, y), y - 0.9)
        layers = [(body(head), ink), (body(shoulders), ink)]
    return icon(TAB_SIZE, TAB_SIZE, layers)


def pull_icon(name, colour):
    c = colour + (255,)
    if name == "icon_pull_down":
        shape = union(stroke([(0.5, 0.18), (0.5, 0.72)], 0.12), triangle((0.26, 0.56), (0.74, 0.56), (0.5, 0.86)))
    elif name == "icon_pull_release":
        shape = union(stroke([(0.5, 0.82), (0.5, 0.28)], 0.12), triangle((0.26, 0.44), (0.74, 0.44), (0.5, 0.14)))
    else:  # refreshing: a circular arrow
        shape = union(arc(0.5, 0.5, 0.3, 0.1, 20, 300), triangle((0.84, 0.42), (0.66, 0.42), (0.75, 0.62)))
    return icon(40, 40, [(shape, c)])


def failure_icon(colour):
    # A Wi-Fi fan crossed out: the network is asleep.
    c = colour + (255,)
    fan = union(arc(0.5, 0.78, 0.52, 0.08, 225, 315), arc(0.5, 0.78, 0.35, 0.08, 225, 315),
                arc(0.5, 0.78, 0.18, 0.08, 225, 315), disc(0.5, 0.78, 0.06))
    slash = stroke([(0.18, 0.18), (0.82, 0.9)], 0.07)
    gap = stroke([(0.18, 0.18), (0.82, 0.9)], 0.15)
    return icon(120, 120, [(minus(fan, gap), c), (slash, c)])


def loading_frame(index, size, colour):
    # A tile of the skin's colour with eight white dots round; the bright one moves on.
    white = (255, 255, 255, 255)
    faint = (255, 255, 255, 110)
    layers = []
    for k in range(8):
        angle = math.radians(k * 45 - 90)
        dot = disc(0.5 + 0.3 * math.cos(angle), 0.5 + 0.3 * math.sin(angle), 0.07 if k != index % 8 else 0.1)
        layers.append((dot, white if k == index % 8 else faint))
    return icon(size, size, layers, ground=colour + (255,))


def picture(name, size, colour):
    # A white bar whose place and length follow the name; loading frames move a dot round.
    digest = hashlib.md5(name.encode()).digest()
    if name.startswith("icon_loading-"):
        index = int(name.rsplit("-", 1)[1])
        cx = size // 2 + int((size // 3) * [1, 0, -1, 0][index % 4])
        cy = size // 2 + int((size // 3) * [0, 1, 0, -1][index % 4])
        mark = lambda x, y: abs(x - cx) < 4 and abs(y - cy) < 4
    else:
        top = 2 + digest[0] % max(1, size - 8)
        left = 2 + digest[1] % max(1, size // 2)
        length = 4 + digest[2] % max(1, size // 2)
        mark = lambda x, y: top <= y < top + 4 and left <= x < left + length
    white = (255, 255, 255)
    return png(size, size, lambda x, y: white if (x, y) != (0, 0) and mark(x, y) else colour)


def zone_button(name, colour):
    """A button of the game zone: its mark on the left, its words beside it."""
    review = name == "icon_review"
    top, bottom = ((250, 160, 70), (236, 104, 72)) if review else (tuple(min(255, c + 30) for c in colour), colour)
    c = Canvas(290, 90)
    for y in range(90):
        t = y / 89
        band = tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        c.fill(lambda px, py, y=y: rounded(0, 0, 290, 90, 10)(px, py) and y <= py < y + 1, band, box=(0, y, 290, y + 1))
    white = (255, 255, 255)
    c.fill(circle(50, 45, 27), white, alpha=0.25)
    if review:
        c.fill(polygon([(42, 31), (42, 59), (64, 45)]), white)
    else:
        c.fill(rounded(30, 28, 60, 50, 8), white)
        c.fill(polygon([(36, 48), (33, 57), (45, 49)]), white)
        c.fill(rounded(46, 38, 72, 58, 7), white, alpha=0.8)
    words = Words("精彩回顾" if review else "游戏论坛", 34, bold=True)
    stamp(c, words, 92, (90 - words.height) // 2, white)
    return png_file.encode(c.w, c.h, [[v for p in row for v in p] for row in c.px])


def sign_button(signed, size, colour):
    # The sign-in button: a tile of the skin's colour with a white mark, a calendar page while
    # today is still to sign and a ringed check mark once signed.
    white = (255, 255, 255, 255)
    if signed:
        mark = union(arc(0.5, 0.5, 0.33, 0.07, 0, 360),
                     stroke([(0.33, 0.51), (0.45, 0.63), (0.68, 0.39)], 0.09))
    else:
        page = minus(rect(0.24, 0.28, 0.76, 0.78), rect(0.29, 0.43, 0.71, 0.73))
        rings = union(rect(0.34, 0.2, 0.4, 0.34), rect(0.6, 0.2, 0.66, 0.34))
        days = union(*(rect(x, y, x + 0.07, y + 0.07) for x in (0.33, 0.465, 0.6) for y in (0.49, 0.61)))
        mark = union(page, rings, days)
    return icon(size, size, [(mark, white)], ground=colour + (255,))


def message_bubble(colour):
    # The channel creation's speech bubble (211 x 62 points): a pale card edged in the skin's
    # colour with its tail to the left, towards the cat.
    w, h = 422, 124
    bottom = h / w
    body = sd_round_rect(0.035, 0.006, 0.994, bottom - 0.006, 0.035)
    tail = sd_polygon([(0.002, bottom / 2), (0.045, bottom / 2 - 0.03), (0.045, bottom / 2 + 0.03)])
    edge = sd_union(body, tail)
    inner = lambda x, y: edge(x, y) <= -0.006
    return icon(w, h, [(filled(edge), colour + (255,)), (inner, (240, 250, 250, 255))])


def channel_cat(size, colour):
    # The channel creation's cat: a white cat's head with pointed ears on a disc of the skin's colour.
    ears = union(triangle((0.27, 0.22), (0.31, 0.5), (0.47, 0.36)), triangle((0.73, 0.22), (0.69, 0.5), (0.53, 0.36)))
    head = union(disc(0.5, 0.58, 0.25), ears)
    eyes = union(disc(0.41, 0.56, 0.035), disc(0.59, 0.56, 0.035))
    nose = triangle((0.47, 0.65), (0.53, 0.65), (0.5, 0.69))
    return icon(size, size, [(disc(0.5, 0.5, 0.5), colour + (255,)), (head, WHITE), (eyes, DARK), (nose, (240, 120, 140, 255))])


def avatar_placeholder(size, colour):
    # Someone without a picture: a white head and shoulders on the skin's colour.
    person = union(disc(0.5, 0.4, 0.17), disc(0.5, 1.0, 0.36))
    return icon(size, size, [(person, (255, 255, 255, 230))], ground=colour + (255,))


GREY = (153, 153, 153, 255)
DARK = (51, 51, 51, 255)
TINT = (51, 194, 190, 255)


def heart_icon(name, colour):
    # The picture browser's like: a white outlined heart, filled with the skin's colour when liked.
    heart = union(disc(0.36, 0.4, 0.16), disc(0.64, 0.4, 0.16), triangle((0.215, 0.47), (0.785, 0.47), (0.5, 0.8)))
    inner = union(disc(0.36, 0.4, 0.11), disc(0.64, 0.4, 0.11), triangle((0.285, 0.47), (0.715, 0.47), (0.5, 0.72)))
    white = (255, 255, 255, 255)
    if name.endswith("_HL"):
        return icon(44, 44, [(heart, white), (inner, (*colour, 255))])
    return icon(44, 44, [(minus(heart, inner), white)])


def like_heart(filled, colour=None):
    # The like buttons of the comment bar and of a comment: a grey outlined heart, or a heart
    # filled with the skin's colour once liked.
    heart = union(disc(0.36, 0.42, 0.15), disc(0.64, 0.42, 0.15), triangle((0.23, 0.49), (0.77, 0.49), (0.5, 0.8)))
    inner = union(disc(0.36, 0.42, 0.095), disc(0.64, 0.42, 0.095), triangle((0.295, 0.49), (0.705, 0.49), (0.5, 0.715)))
    if filled:
        return icon(44, 44, [(heart, (*colour, 255))])
    return icon(44, 44, [(minus(heart, inner), GREY)])


def app_pictures():
    """The UI kit's pictures that do not change with the skin."""
    light = (204, 204, 204, 255)
    tray = union(stroke([(0.12, 0.5), (0.3, 0.3), (0.7, 0.3), (0.88, 0.5)], 0.035),
                 stroke([(0.12, 0.5), (0.12, 0.82), (0.88, 0.82), (0.88, 0.5)], 0.035),
                 stroke([(0.12, 0.5), (0.36, 0.5), (0.42, 0.6), (0.58, 0.6), (0.64, 0.5), (0.88, 0.5)], 0.035))
    yield "blank_view", icon(120, 110, [(tray, light)])
    yield "icon_back", icon(44, 44, [(stroke([(0.62, 0.2), (0.34, 0.5), (0.62, 0.8)], 0.09), DARK)])
    yield "icon_good_normal", like_heart(False)
    yield "icon_pull_Indicator", icon(42, 42, [(arc(0.5, 0.5, 0.38, 0.12, 300, 210), GREY)])
    cross = union(stroke([(0.35, 0.35), (0.65, 0.65)], 0.07), stroke([(0.65, 0.35), (0.35, 0.65)], 0.07))
    yield "shake_nowin_close", icon(48, 48, [(arc(0.5, 0.5, 0.36, 0.06, 0, 360), GREY), (cross, GREY)])
    yield "icon_column_arrow", icon(48, 48, [(stroke([(0.42, 0.28), (0.64, 0.5), (0.42, 0.72)], 0.1), (255, 255, 255, 255))])
    squares = union(*(rect(x, y, x + 0.16, y + 0.16) for x in (0.3, 0.54) for y in (0.3, 0.54)))
    yield "managerMenuButton", icon(72, 72, [(squares, GREY)])
    yield "normalThumb", icon(20, 20, [(disc(0.5, 0.5, 0.4), light)])
    yield "selectedThumb", icon(20, 20, [(disc(0.5, 0.5, 0.4), TINT)])
    for side in ("leftShadow", "rightShadow"):
        def pixel(x, y, side=side):
            t = x / 13 if side == "leftShadow" else 1 - x / 13
            return (0, 0, 0, round(60 * (1 - t)))
        yield side, rgba_png(14, 72, pixel)
    # Shapes over the picture's width as the unit (the picture is 0.44 of it high).
    placeholder = union(triangle((0.2, 0.4), (0.42, 0.18), (0.64, 0.4)), triangle((0.46, 0.4), (0.64, 0.24), (0.84, 0.4)),
                        disc(0.72, 0.12, 0.035))
    yield "news_banner_item_placeholder", icon(200, 88, [(placeholder, light)], ground=(238, 238, 238, 255))
    # The content lists' placeholders: a news thumbnail, a photo-news picture and a wide video cover.
    for name, width, height in (("news_item_placeholder", 160, 120), ("news_one_photo_item_placeholder", 300, 132),
                                ("video_new_item_placeholder", 300, 132)):
        yield name, icon(width, height, [(placeholder, light)], ground=(238, 238, 238, 255))


def main():
    for name, data in app_pictures():
        with open(os.path.join(ROOT, f"{name}@2x.png"), "wb") as out:
            out.write(data)
    for skin, colour in SKINS.items():
        folder = os.path.join(ROOT, f"{skin}.bundle")
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            os.remove(os.path.join(folder, old))
        names = THEMED + (NORMAL_ONLY if skin == "normal_skin" else [])
        for name, size in names:
            with open(os.path.join(folder, f"{name}@2x.png"), "wb") as out:
                if name.startswith("icon_loading-"):
                    out.write(loading_frame(int(name.rsplit("-", 1)[1]), size, colour))
                elif name.startswith("photo_browser_icon_like_tweet"):
                    out.write(heart_icon(name, colour))
                elif name.startswith("icon_like_tool_bar") or name.startswith("icon_good"):
                    out.write(like_heart(name.endswith("_selected"), colour))
                elif name.endswith("avatar_placeholder"):
                    out.write(avatar_placeholder(size, colour))
                elif name in ("button_sign", "button_signed"):
                    out.write(sign_button(name == "button_signed", size, colour))
                elif name in ("icon_review", "icon_bbs"):
                    out.write(zone_button(name, colour))
                elif name == "icon_createChannel_Top_Message_Bg":
                    out.write(message_bubble(colour))
                elif name == "icon_createChannel_loading_cat":
                    out.write(channel_cat(size * 2, colour))
                else:
                    out.write(picture(name, size, colour))
        for name in TABS:
            tab, state = name.split("_")[1:]
            with open(os.path.join(folder, f"{name}@2x.png"), "wb") as out:
                out.write(tab_icon(tab, state == "selected", colour))
        for name in ("icon_pull_down", "icon_pull_release", "icon_pull_refleshing"):
            with open(os.path.join(folder, f"{name}@2x.png"), "wb") as out:
                out.write(pull_icon(name, colour))
        with open(os.path.join(folder, "404@2x.png"), "wb") as out:
            out.write(failure_icon(colour))


if __name__ == "__main__":
    main()
