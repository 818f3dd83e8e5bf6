#!/usr/bin/env python3
"""Writes the picture browser's bar pictures into resources/ (scale 2):

  icon_more_white@2x.png                 22 x 22 pt  three white dots in a row
  photo_browser_icon_reply_tweet@2x.png  22 x 22 pt  white speech bubble outline

Run it from anywhere: python3 scripts/make_photo_browser_icons.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_media_icons import WHITE, png, render, segment_distance  # noqa: E402


def dots(x, y):
    for cx in (10, 22, 34):
        if math.hypot(x - cx, y - 22) <= 3.6:
            return (*WHITE, 1.0)
    return None


def bubble(x, y):
    # a rounded box from (6, 8) to (38, 32) drawn as a 3-pixel line, with a tail below left
    left, top, right, bottom, radius, width = 6, 8, 38, 31, 7, 3.0
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    d = math.hypot(x - cx, y - cy)
    if abs(d - radius) <= width / 2:
        return (*WHITE, 1.0)
    if (segment_distance(x, y, 13, bottom, 12, 38) <= width / 2 or
            segment_distance(x, y, 12, 38, 21, bottom) <= width / 2):
        return (*WHITE, 1.0)
    return None


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    for name, shade in {"icon_more_white@2x.png": dots, "photo_browser_icon_reply_tweet@2x.png": bubble}.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(44, 44, render(44, 44, shade)))


if __name__ == "__main__":
    main()
