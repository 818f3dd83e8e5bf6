#!/usr/bin/env python3
"""Writes the app's five skin bundles under resources/ (small generated PNG pictures).

Every picture of a skin is filled with the skin's colour (its top-left pixel is exactly
that colour, so a test can tell which bundle a picture came from) and carries a white mark
that differs from name to name. "normal_skin" holds every skinned picture; the other skins
replace the pictures that change with a look and leave the rest to "normal_skin".

Run it from anywhere: python3 scripts/make_skin_bundles.py
"""
import hashlib
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

SKINS = {
    "normal_skin": (51, 194, 190),
    "doutuan_skin": (240, 170, 60),
    "shuangtingsan_skin": (90, 120, 200),
    "spring_skin": (227, 0, 37),
    "valentine_skin": (240, 75, 122),
}

TABS = [f"tabbar_{tab}_{state}" for tab in ("square", "find", "game", "me") for state in ("nor", "selected")]
LOADING = [f"icon_loading-{i}" for i in range(1, 31)]

# Pictures every skin replaces (points at 2x: the sizes are in pixels).
THEMED = (
    [(name, 50) for name in TABS]
    + [(name, 67) for name in LOADING]
    + [
        ("avatar_placeholder", 72),
        ("small_avatar_placeholder", 40),
        ("icon_pull_down", 40),
        ("icon_pull_release", 40),
        ("icon_pull_refleshing", 40),
        ("404", 120),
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
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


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


def main():
    for skin, colour in SKINS.items():
        folder = os.path.join(ROOT, f"{skin}.bundle")
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            os.remove(os.path.join(folder, old))
        names = THEMED + (NORMAL_ONLY if skin == "normal_skin" else [])
        for name, size in names:
            with open(os.path.join(folder, f"{name}@2x.png"), "wb") as out:
                out.write(picture(name, size, colour))


if __name__ == "__main__":
    main()
