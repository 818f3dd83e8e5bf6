#!/usr/bin/env python3
"""Writes resources/icon_share_bar_item@2x.png: the web page's share item, three linked
dots in the bar items' grey on a clear ground (22 x 22 points at scale 2).

Run it from anywhere: python3 scripts/make_web_icons.py
"""
import math
import os

import png_file

SIZE = 44          # pixels
SUPER = 4          # samples per pixel side
GREY = (133, 133, 133)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def covered(x, y):
    dots = [(31.0, 11.0), (13.0, 22.0), (31.0, 33.0)]
    for cx, cy in dots:
        if math.hypot(x - cx, y - cy) <= 5.5:
            return True
    for (ax, ay), (bx, by) in ((dots[0], dots[1]), (dots[1], dots[2])):
        if segment_distance(x, y, ax, ay, bx, by) <= 1.6:
            return True
    return False


def png(width, height, rows):
    return png_file.encode(width, height, rows)


def main():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            hits = sum(covered(x + (i + 0.5) / SUPER, y + (j + 0.5) / SUPER)
                       for i in range(SUPER) for j in range(SUPER))
            alpha = round(255 * hits / (SUPER * SUPER))
            row += [*GREY, alpha]
        rows.append(row)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icon_share_bar_item@2x.png")
    with open(path, "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
