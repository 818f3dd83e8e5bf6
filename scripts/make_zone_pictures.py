#!/usr/bin/env python3
"""Draws the game zone page's pictures into resources/ (Python's standard library only): the
play mark on a video's picture (icon_new_video), the section marks of the activity and the news
(icon_discover_activity, icon_discover_news) and the news row's dot (icon_morvane_news_dot).
"""
import os

from make_game_pictures import RESOURCES, TEAL, WHITE, Canvas, polygon
from make_security_icons import circle, rounded

ORANGE = (246, 140, 64)


def play_mark():
    c = Canvas(70, 70)
    c.fill(circle(35, 35, 33), (0, 0, 0), alpha=0.45, samples=3)
    c.fill(circle(35, 35, 31), WHITE, alpha=0.9, samples=3)
    c.fill(circle(35, 35, 27), (0, 0, 0), alpha=0.35, samples=3)
    c.fill(polygon([(28, 21), (28, 49), (51, 35)]), WHITE, samples=3)
    c.save(os.path.join(RESOURCES, "icon_new_video@2x.png"))


def activity_mark():
    c = Canvas(30, 30)
    c.fill(rounded(2, 5, 28, 28, 4), ORANGE, samples=3)
    c.fill(rounded(2, 5, 28, 11, 0), (226, 100, 40), samples=3)
    c.fill(rounded(8, 1, 11, 8, 1), (226, 100, 40), samples=3)
    c.fill(rounded(19, 1, 22, 8, 1), (226, 100, 40), samples=3)
    c.fill(rounded(7, 15, 13, 20, 1), WHITE, samples=3)
    c.fill(rounded(17, 15, 23, 20, 1), WHITE, samples=3)
    c.save(os.path.join(RESOURCES, "icon_discover_activity@2x.png"))


def news_mark():
    c = Canvas(30, 30)
    c.fill(rounded(2, 3, 28, 27, 4), TEAL, samples=3)
    for y in (9, 15, 21):
        c.fill(rounded(7, y - 1, 23, y + 1, 1), WHITE, samples=3)
    c.save(os.path.join(RESOURCES, "icon_discover_news@2x.png"))


def news_dot():
    c = Canvas(16, 16)
    c.fill(circle(8, 8, 6), TEAL, samples=3)
    c.save(os.path.join(RESOURCES, "icon_morvane_news_dot@2x.png"))


def main():
    play_mark()
    activity_mark()
    news_mark()
    news_dot()


if __name__ == "__main__":
    main()
