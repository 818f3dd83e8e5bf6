#!/usr/bin/env python3
"""Writes the app shell's pictures: the skin chooser's previews (resources/skin0..skin4@2x.png)
and check mark (icon_draft_box_select@2x.png), the launch images (Default, Default-568h,
Default-667h at 2x, Default-736h at 3x), the welcome page's default pictures
(welcome_page@2x.jpg, welcome_page_1136@2x.jpg, baseline JPEG written here) and
kestrel-services' activity and banner pictures (services/seed/misc/activity.png, banner.png).

Run it from anywhere: python3 scripts/make_shell_pictures.py
"""
import math
import os
import struct

import make_skin_bundles as skins  # the skins' colours and the shared drawing helpers

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")

TINT = (51, 194, 190)
WHITE = (255, 255, 255)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(round(a[k] + (b[k] - a[k]) * t) for k in range(3))


# ---- Baseline JPEG (4:4:4, the standard luminance tables for every component) -------------

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14,
          21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60,
          61, 54, 47, 55, 62, 63]
QUANT = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29,
         51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103, 121,
         120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALS = list(range(12))
AC_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]
AC_VALS = [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
    0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA,
]
COS = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1) / 2 for x in range(8)] for u in range(8)]


def huffman_codes(bits, vals):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[vals[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def jpeg(width, height, pixel, quality=90):
    scale = 5000 / quality if quality < 50 else 200 - quality * 2
    quant = [max(1, min(255, (q * scale + 50) // 100)) for q in QUANT]
    dc, ac = huffman_codes(DC_BITS, DC_VALS), huffman_codes(AC_BITS, AC_VALS)
    out, acc, nbits = bytearray(), 0, 0

    def put(code, length):
        nonlocal acc, nbits
        acc = (acc << length) | code
        nbits += length
        while nbits >= 8:
            byte = (acc >> (nbits - 8)) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
            nbits -= 8
        acc &= (1 << nbits) - 1

    def magnitude(v):
        size = abs(v).bit_length()
        return size, (v if v >= 0 else v + (1 << size) - 1)

    planes = [[0.0] * (width * height) for _ in range(3)]
    for y in range(height):
        for x in range(width):
            r, g, b = pixel(x, y)[:3]
            i = y * width + x
            planes[0][i] = 0.299 * r + 0.587 * g + 0.114 * b - 128
            planes[1][i] = -0.168736 * r - 0.331264 * g + 0.5 * b
            planes[2][i] = 0.5 * r - 0.418688 * g - 0.081312 * b
    previous = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for c in range(3):
                plane = planes[c]
                block = [plane[min(by + j, height - 1) * width + min(bx + i, width - 1)] for j in range(8) for i in range(8)]
                rows = [[sum(COS[u][x] * block[j * 8 + x] for x in range(8)) for u in range(8)] for j in range(8)]
                coeffs = [0] * 64
                for v in range(8):
                    for u in range(8):
                        value = sum(COS[v][j] * rows[j][u] for j in range(8))
                        coeffs[v * 8 + u] = int(round(value / quant[v * 8 + u]))
                zz = [coeffs[k] for k in ZIGZAG]
                diff = zz[0] - previous[c]
                previous[c] = zz[0]
                size, bits = magnitude(diff)
                put(*dc[size])
                if size:
                    put(bits, size)
                run = 0
                for k in range(1, 64):
                    if zz[k] == 0:
                        run += 1
                        continue
                    while run > 15:
                        put(*ac[0xF0])
                        run -= 16
                    size, bits = magnitude(zz[k])
                    put(*ac[(run << 4) | size])
                    put(bits, size)
                    run = 0
                if run:
                    put(*ac[0x00])
    if nbits:
        put((1 << (8 - nbits)) - 1, 8 - nbits)

    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    head = b"\xff\xd8"
    head += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    head += segment(0xDB, b"\x00" + bytes(quant[k] for k in ZIGZAG))
    head += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00")
    head += segment(0xC4, b"\x00" + bytes(DC_BITS) + bytes(DC_VALS))
    head += segment(0xC4, b"\x10" + bytes(AC_BITS) + bytes(AC_VALS))
    head += segment(0xDA, b"\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00")
    return head + bytes(out) + b"\xff\xd9"


# ---- Pictures ------------------------------------------------------------------------------

def preview(colour):
    """A small phone screen in the skin's colour: bar, cards and tab bar."""
    w, h = 350, 184
    grey, line = (240, 240, 240), (205, 205, 205)

    def pixel(x, y):
        if y < 34:
            return colour if not (150 <= x < 200 and 14 <= y < 20) else WHITE
        if y >= h - 30:
            for k in range(4):
                cx = 44 + k * 87
                if (x - cx) ** 2 + (y - (h - 15)) ** 2 <= 64:
                    return colour if k == 0 else line
            return WHITE if y > h - 30 else line
        for top in (44, 92):
            if 10 <= x < w - 10 and top <= y < top + 40:
                if 18 <= x < 50 and top + 6 <= y < top + 34:
                    return mix(colour, WHITE, 0.25)
                if 60 <= x < 260 and top + 10 <= y < top + 15:
                    return line
                if 60 <= x < 200 and top + 24 <= y < top + 29:
                    return line
                return WHITE
        if 10 <= x < 120 and 140 <= y < 146:
            return colour
        return grey
    return skins.png(w, h, pixel)


def launch(width, height, unit):
    """White, a soft tint towards the top, and the app's mark in the bottom 100 points."""
    mark_cy = height - 50 * unit
    r = 26 * unit
    wing = skins.union(skins.triangle((0.18, 0.62), (0.5, 0.3), (0.52, 0.62)),
                       skins.triangle((0.48, 0.62), (0.82, 0.36), (0.66, 0.66)),
                       skins.triangle((0.4, 0.62), (0.6, 0.62), (0.5, 0.8)))

    def pixel(x, y):
        dx, dy = x - width / 2, y - mark_cy
        if dx * dx + dy * dy <= r * r:
            u, v = (dx + r) / (2 * r), (dy + r) / (2 * r)
            return WHITE if wing(u, v) else TINT
        return mix(mix(TINT, WHITE, 0.82), WHITE, y / (height * 0.7))
    return skins.png(width, height, pixel)


def scene(width, height, sky_top, sky_bottom, sun, hills):
    """A landscape: a sky, a sun and layers of hills."""
    def pixel(x, y):
        u, v = x / width, y / height
        for colour, base, amplitude, phase in hills:
            if v > base - amplitude * (0.5 + 0.5 * math.sin(u * 6.3 + phase)):
                return colour
        if (u - 0.72) ** 2 + ((v - 0.28) * height / width) ** 2 <= 0.012:
            return sun
        return mix(sky_top, sky_bottom, v)
    return pixel


def welcome(width, height):
    return jpeg(width, height, scene(width, height, (120, 200, 235), (240, 248, 250), (255, 214, 102),
                                     [((60, 140, 120), 0.95, 0.08, 1.0), ((95, 175, 150), 0.86, 0.1, 2.5),
                                      ((150, 205, 180), 0.76, 0.12, 0.3)]))


def poster(width, height, top, bottom, box):
    """The activity picture: a warm ground and a gift box with its ribbon."""
    def pixel(x, y):
        u, v = x / width, y / height
        if 0.3 <= u <= 0.7 and 0.42 <= v <= 0.7:
            if 0.47 <= u <= 0.53 or 0.5 <= v <= 0.53:
                return (255, 214, 102)
            return box
        if 0.27 <= u <= 0.73 and 0.36 <= v < 0.42:
            return (255, 214, 102) if 0.47 <= u <= 0.53 else mix(box, WHITE, 0.2)
        if ((u - 0.42) ** 2 + (v - 0.33) ** 2 <= 0.004 or (u - 0.58) ** 2 + (v - 0.33) ** 2 <= 0.004):
            return (255, 214, 102)
        glow = max(0.0, 1 - math.hypot(u - 0.5, v - 0.55) * 2.2)
        return mix(mix(top, bottom, v), (255, 240, 200), glow * 0.5)
    return skins.png(width, height, pixel)


def main():
    res = os.path.join(ROOT, "resources")
    for index, skin in enumerate(["doutuan_skin", "normal_skin", "shuangtingsan_skin", "spring_skin", "valentine_skin"]):
        with open(os.path.join(res, f"skin{index}@2x.png"), "wb") as out:
            out.write(preview(skins.SKINS[skin]))
    check = skins.stroke([(0.28, 0.52), (0.44, 0.68), (0.74, 0.34)], 0.1)
    with open(os.path.join(res, "icon_draft_box_select@2x.png"), "wb") as out:
        out.write(skins.icon(40, 40, [(skins.disc(0.5, 0.5, 0.48), TINT + (255,)), (check, (255, 255, 255, 255))]))
    for name, (w, h, unit) in {"Default@2x": (640, 960, 2), "Default-568h@2x": (640, 1136, 2),
                               "Default-667h@2x": (750, 1334, 2), "Default-736h@3x": (1242, 2208, 3)}.items():
        with open(os.path.join(res, f"{name}.png"), "wb") as out:
            out.write(launch(w, h, unit))
    with open(os.path.join(res, "welcome_page@2x.jpg"), "wb") as out:
        out.write(welcome(750, 1134))
    with open(os.path.join(res, "welcome_page_1136@2x.jpg"), "wb") as out:
        out.write(welcome(640, 936))
    seed = os.path.join(ROOT, "services", "seed", "misc")
    os.makedirs(seed, exist_ok=True)
    with open(os.path.join(seed, "activity.png"), "wb") as out:
        out.write(poster(750, 1134, (214, 48, 49), (250, 120, 70), (190, 30, 45)))
    with open(os.path.join(seed, "banner.png"), "wb") as out:
        out.write(poster(750, 1134, (60, 90, 190), (120, 170, 230), (40, 60, 150)))


if __name__ == "__main__":
    main()
