#!/usr/bin/env python3
"""Draws the gift bag and recharge pictures into resources/ (Python's standard library only):
the claim overlay's gift (icon_gift_get), the claimed list's bag (icon_bag), the recharge
channels' icons (recharge_payfor, recharge_bankpay, recharge_dunmarsh, recharge_phonecash) and
the balance card (recharge_background).
"""
import os

from make_game_pictures import RESOURCES, TEAL, WHITE, Canvas
from make_security_icons import circle, rounded

GOLD = (246, 190, 64)
RED = (226, 72, 58)


def gift(c, x, y, size, box, ribbon):
    s = size
    c.fill(rounded(x, y + s * 0.3, x + s, y + s, s * 0.08), box)
    c.fill(rounded(x - s * 0.06, y + s * 0.18, x + s * 1.06, y + s * 0.42, s * 0.06), box)
    c.fill(rounded(x + s * 0.43, y + s * 0.18, x + s * 0.57, y + s, 0), ribbon)
    c.fill(rounded(x - s * 0.06, y + s * 0.26, x + s * 1.06, y + s * 0.34, 0), ribbon)
    c.fill(circle(x + s * 0.36, y + s * 0.12, s * 0.12), ribbon)
    c.fill(circle(x + s * 0.64, y + s * 0.12, s * 0.12), ribbon)


def gift_get():
    c = Canvas(360, 360)
    c.fill(circle(180, 180, 170), WHITE, alpha=0.95, samples=2)
    gift(c, 110, 70, 140, RED, GOLD)
    c.fill(rounded(70, 250, 290, 300, 25), TEAL, samples=2)
    c.save(os.path.join(RESOURCES, "icon_gift_get@2x.png"))


def bag():
    c = Canvas(40, 40)
    gift(c, 6, 4, 28, TEAL, WHITE)
    c.save(os.path.join(RESOURCES, "icon_bag@2x.png"))


def channel(name, colour, mark):
    c = Canvas(60, 60)
    c.fill(rounded(0, 0, 60, 60, 12), colour, samples=2)
    mark(c)
    c.save(os.path.join(RESOURCES, name + "@2x.png"))


def coin(c):
    c.fill(circle(30, 30, 16), WHITE)
    c.fill(circle(30, 30, 10), GOLD)


def card(c):
    c.fill(rounded(12, 18, 48, 42, 4), WHITE)
    c.fill(rounded(12, 23, 48, 28, 0), (60, 60, 60))


def stone(c):
    c.fill(rounded(16, 14, 44, 46, 8), WHITE)
    c.fill(circle(30, 30, 7), TEAL)


def phone(c):
    c.fill(rounded(20, 10, 40, 50, 4), WHITE)
    c.fill(rounded(23, 14, 37, 42, 1), (80, 80, 80))


def background():
    c = Canvas(355, 130)
    c.gradient((242, 81, 51), (218, 28, 18))
    for x, y, r, a in [(320, 10, 70, 0.12), (40, 130, 60, 0.1)]:
        c.fill(circle(x, y, r), WHITE, alpha=a, box=(x - r, y - r, x + r, y + r), samples=1)
    c.save(os.path.join(RESOURCES, "recharge_background@2x.png"))


if __name__ == "__main__":
    gift_get()
    bag()
    channel("recharge_payfor", (22, 119, 255), coin)
    channel("recharge_bankpay", (230, 120, 40), card)
    channel("recharge_dunmarsh", (90, 70, 150), stone)
    channel("recharge_phonecash", (40, 170, 90), phone)
    background()
