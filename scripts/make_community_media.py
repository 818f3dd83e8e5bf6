#!/usr/bin/env python3
"""The community's seed pictures and voice clips, drawn at build time into a folder that
kestrel-services' media host serves (usage: make_community_media.py OUTPUT_FOLDER).

The seed posts (services/seed/community.json, written by make_community_seed.py) name these
files: channel covers, user avatars and profile backgrounds, post photos of many sizes and
voice clips. Each file is made from its name alone, so a build always makes the same bytes.
"""

import math
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_file  # noqa: E402

# Post photos: (width, height) in pixels, landscape, portrait, square, panorama and small.
PHOTO_SIZES = [
    (1280, 720), (720, 1280), (1080, 1080), (1280, 960), (1600, 600), (960, 1280),
    (1280, 853), (480, 480), (1280, 720), (800, 1200), (1200, 1200), (1440, 810),
    (1280, 1024), (640, 1136), (1920, 1080), (1000, 750), (1280, 720), (900, 1600),
    (1080, 1350), (1280, 540), (600, 400), (1280, 1280), (1366, 768), (750, 1000),
]
COVER_COUNT = 8        # channel covers, 1280 x 720
# The width of the copies the picture host keeps of each picture ("<name>_tb_w140" asks for it):
# "<stem>_tb_w140.png", the same scene drawn 140 pixels wide.
THUMBNAIL_WIDTH = 140
AVATAR_UIDS = list(range(1001, 1033))  # the seed's users and its hot-list-only players
BACKGROUND_COUNT = 4   # profile backgrounds, 1280 x 640
# Voice clips: seconds.
VOICE_SECONDS = [3, 8, 17, 42]
SAMPLE_RATE = 16000


def photo_name(index):
    return "community-photo-%02d.png" % (index + 1)


def cover_name(index):
    return "community-cover-%d.png" % (index + 1)


def avatar_name(uid):
    return "community-avatar-%d.png" % uid


def background_name(index):
    return "community-background-%d.png" % (index + 1)


def voice_name(index):
    return "community-voice-%d.wav" % (index + 1)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


PALETTES = [
    # sky top, sky bottom, sun, far hills, near hills, ground
    ((40, 70, 140), (240, 170, 120), (255, 230, 160), (90, 80, 130), (50, 60, 90), (30, 40, 60)),
    ((110, 170, 230), (210, 235, 250), (255, 250, 220), (120, 160, 130), (70, 120, 80), (60, 100, 60)),
    ((20, 20, 50), (80, 60, 120), (240, 240, 255), (50, 50, 90), (30, 30, 60), (20, 20, 40)),
    ((250, 200, 150), (255, 235, 200), (255, 120, 80), (200, 140, 110), (150, 100, 80), (110, 80, 60)),
    ((150, 200, 220), (230, 240, 240), (255, 255, 240), (170, 190, 200), (110, 140, 150), (200, 210, 215)),
    ((60, 120, 110), (180, 220, 190), (250, 250, 200), (70, 130, 100), (40, 90, 70), (30, 70, 50)),
]


def landscape(width, height, seed):
    """A drawn landscape: sky, sun or moon, two ranges of hills, water or ground."""
    rng = random.Random(seed)
    sky_top, sky_bottom, sun, far, near, ground = PALETTES[seed % len(PALETTES)]
    horizon = int(height * rng.uniform(0.55, 0.75))
    sun_x, sun_y = rng.uniform(0.15, 0.85) * width, rng.uniform(0.15, 0.4) * height
    sun_r = min(width, height) * rng.uniform(0.05, 0.1)
    ranges = []
    for colour, base, peaks in ((far, horizon, 5), (near, horizon + height * 0.05, 4)):
        ridge = [(x * width / peaks + rng.uniform(-0.2, 0.2) * width / peaks,
                  base - rng.uniform(0.1, 0.35) * height) for x in range(peaks + 1)]
        ridge[0], ridge[-1] = (0, ridge[0][1]), (width, ridge[-1][1])
        ranges.append((colour, ridge, base))
    water = rng.random() < 0.5
    rows = []
    for y in range(height):
        if y < horizon:
            row = bytearray(bytes(mix(sky_top, sky_bottom, y / max(horizon, 1))) * width)
        elif water:
            t = (y - horizon) / max(height - horizon, 1)
            shade = mix(sky_bottom, sky_top, t * 0.8)
            row = bytearray(bytes(shade) * width)
            if (y // 6) % 3 == 0:  # ripples
                x0 = int((y * 37) % width)
                row[x0 * 3:min(width, x0 + width // 5) * 3] = bytes(mix(shade, sun, 0.25)) * (min(width, x0 + width // 5) - x0)
        else:
            row = bytearray(bytes(mix(ground, near, (y - horizon) / max(height - horizon, 1) * 0.5)) * width)
        dy = y - sun_y
        if abs(dy) < sun_r:
            half = math.sqrt(sun_r * sun_r - dy * dy)
            x0, x1 = max(0, int(sun_x - half)), min(width, int(sun_x + half))
            if x1 > x0 and y < horizon:
                row[x0 * 3:x1 * 3] = bytes(sun) * (x1 - x0)
        for colour, ridge, base in ranges:
            if y >= base or y >= horizon and not water:
                continue
            # Columns where the ridge line is above this row.
            for (xa, ya), (xb, yb) in zip(ridge, ridge[1:]):
                if min(ya, yb) > y:
                    continue
                xa_i, xb_i = max(0, int(xa)), min(width, int(xb))
                if xb_i <= xa_i:
                    continue
                if ya <= y and yb <= y:
                    row[xa_i * 3:xb_i * 3] = bytes(colour) * (xb_i - xa_i)
                    continue
                # The part of the segment above y: solve the line for y.
                xc = xa + (xb - xa) * (y - ya) / (yb - ya)
                lo, hi = (xa_i, min(xb_i, int(xc))) if ya <= y else (max(xa_i, int(xc)), xb_i)
                if hi > lo:
                    row[lo * 3:hi * 3] = bytes(colour) * (hi - lo)
        rows.append(row)
    return png_file.encode(width, height, rows, png_file.RGB)


def avatar(uid):
    """A head and shoulders on a coloured disc's background, 256 x 256."""
    rng = random.Random(uid)
    size = 256
    back = tuple(rng.randint(90, 220) for _ in range(3))
    figure = mix(back, (30, 30, 40), 0.55)
    face = mix(back, (255, 240, 225), 0.7)
    rows = []
    for y in range(size):
        row = bytearray(bytes(mix(back, (255, 255, 255), y / size * 0.3)) * size)
        for cx, cy, r, colour in ((128, 300, 120, figure), (128, 110, 58, face)):
            dy = y - cy
            if abs(dy) < r:
                half = math.sqrt(r * r - dy * dy)
                x0, x1 = max(0, int(cx - half)), min(size, int(cx + half))
                row[x0 * 3:x1 * 3] = bytes(colour) * (x1 - x0)
        rows.append(row)
    return png_file.encode(size, size, rows, png_file.RGB)


def voice(seconds, seed):
    """A spoken-sounding clip: syllables of a few harmonics under a pitch that drifts."""
    rng = random.Random(seed)
    count = seconds * SAMPLE_RATE
    samples = bytearray(count * 2)
    syllable = 0.0
    pitch = rng.uniform(140, 220)
    t = 0
    while t < count:
        length = int(rng.uniform(0.12, 0.3) * SAMPLE_RATE)
        gap = int(rng.uniform(0.03, 0.25) * SAMPLE_RATE)
        pitch = min(260, max(110, pitch + rng.uniform(-25, 25)))
        step = 2 * math.pi * pitch / SAMPLE_RATE
        for i in range(min(length, count - t)):
            envelope = math.sin(math.pi * i / length)
            syllable += step
            value = envelope * (0.6 * math.sin(syllable) + 0.25 * math.sin(2 * syllable) + 0.1 * math.sin(3 * syllable))
            struct.pack_into("<h", samples, (t + i) * 2, int(value * 9000))
        t += length + gap
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, SAMPLE_RATE, SAMPLE_RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(samples))
    return header + bytes(samples)


def thumbnail_name(name):
    stem, extension = os.path.splitext(name)
    return "%s_tb_w%d%s" % (stem, THUMBNAIL_WIDTH, extension)


def with_thumbnail(out, name, width, height, seed):
    """The landscape and its copy THUMBNAIL_WIDTH pixels wide (the scene scales with the size)."""
    out[name] = lambda: landscape(width, height, seed)
    small = max(1, round(height * THUMBNAIL_WIDTH / width))
    out[thumbnail_name(name)] = lambda: landscape(THUMBNAIL_WIDTH, small, seed)


def files():
    """Name → a function making the file's bytes."""
    out = {}
    for i, (w, h) in enumerate(PHOTO_SIZES):
        with_thumbnail(out, photo_name(i), w, h, 100 + i)
    for i in range(COVER_COUNT):
        with_thumbnail(out, cover_name(i), 1280, 720, 200 + i)
    for uid in AVATAR_UIDS:
        out[avatar_name(uid)] = (lambda uid=uid: avatar(uid))
    for i in range(BACKGROUND_COUNT):
        with_thumbnail(out, background_name(i), 1280, 640, 300 + i)
    for i, seconds in enumerate(VOICE_SECONDS):
        out[voice_name(i)] = (lambda s=seconds, i=i: voice(s, 400 + i))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_community_media.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, make in files().items():
        path = os.path.join(folder, name)
        data = make()
        with open(path + ".part", "wb") as out:
            out.write(data)
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
