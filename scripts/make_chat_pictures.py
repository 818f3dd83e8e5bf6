#!/usr/bin/env python3
"""Draws the chat's pictures into resources/ (Python's standard library only).

The message hub's row icons (icon_sys_message, icon_message, icon_zan, icon_game_logo), the
tools tab's chat button (icon_chat_msg_center), the hub's unused network strip icon
(messageSendFail), the message bubbles (chat_sender_bg, chat_receiver_bg), the picture and
location bubbles' pictures (scenery, chat_location_preview), the voice bubble's frames
(chat_sender_audio_playing_000..003 and _full, chat_receiver_audio_playing000..003 and _full)
the friend group's arrow (chat_friend_arrow), and the input toolbar's full set (35 pt buttons, grey
outlines that turn teal when highlighted): chatBar_record (a microphone), chatBar_keyboard (a
keyboard), chatBar_face / chatBar_faceSelected (a smile), chatBar_more / chatBar_moreSelected (a
plus), and the hold-to-talk button's backgrounds chatBar_recordBg / chatBar_recordSelectedBg
(rounded, stretched at 10 points).

Run it from anywhere: python3 scripts/make_chat_pictures.py
"""
import math
import os

from make_game_pictures import Canvas, polygon, RESOURCES, TEAL, WHITE
from make_security_icons import capsule, circle, ring, rounded

GREY = (150, 150, 150)
BUBBLE_BORDER = (210, 210, 210)


def save(c, name):
    c.save(os.path.join(RESOURCES, name + "@2x.png"))


def tile(colour):
    c = Canvas(100, 100)
    c.fill(rounded(0, 0, 100, 100, 14), colour)
    return c


def sys_message():
    c = tile((72, 146, 232))
    # A megaphone.
    c.fill(polygon([(28, 42), (52, 42), (72, 26), (72, 74), (52, 58), (28, 58)]), WHITE)
    c.fill(rounded(34, 56, 46, 76, 3), WHITE)
    c.fill(lambda x, y: ring(72, 50, 14, 3)(x, y) and x > 78, WHITE)
    save(c, "icon_sys_message")


def comment():
    c = tile((250, 160, 60))
    c.fill(rounded(22, 26, 78, 66, 12), WHITE)
    c.fill(polygon([(34, 62), (50, 62), (30, 80)]), WHITE)
    for i in range(3):
        c.fill(circle(36 + 14 * i, 46, 4), (250, 160, 60))
    save(c, "icon_message")


def heart(cx, cy, r):
    left, right = circle(cx - r * 0.5, cy - r * 0.2, r * 0.55), circle(cx + r * 0.5, cy - r * 0.2, r * 0.55)
    tip = polygon([(cx - r * 1.02, cy), (cx + r * 1.02, cy), (cx, cy + r * 0.95)])
    return lambda x, y: left(x, y) or right(x, y) or tip(x, y)


def zan():
    c = tile((240, 90, 100))
    c.fill(heart(50, 48, 26), WHITE)
    save(c, "icon_zan")


def game_logo():
    c = Canvas(100, 100)
    c.fill(rounded(0, 0, 100, 100, 14), (38, 70, 120))
    full, cut = circle(50, 50, 28), circle(63, 43, 24)
    c.fill(lambda x, y: full(x, y) and not cut(x, y), (130, 190, 230))
    c.fill(circle(70, 30, 3), WHITE)
    c.fill(circle(78, 48, 2), WHITE)
    save(c, "icon_game_logo")


def chat_button():
    # White for the transparent bar over the game picture: a speech bubble with three dots.
    c = Canvas(44, 44)
    c.fill(rounded(4, 8, 40, 32, 8), WHITE)
    c.fill(polygon([(10, 29), (20, 29), (8, 39)]), WHITE)
    c.fill(lambda x, y: any(circle(14 + 8 * i, 20, 2.6)(x, y) for i in range(3)), (70, 120, 160))
    save(c, "icon_chat_msg_center")


def send_fail():
    c = Canvas(40, 40)
    c.fill(circle(20, 20, 18), (230, 60, 60))
    c.fill(capsule(20, 10, 20, 23, 2.5), WHITE)
    c.fill(circle(20, 29, 2.6), WHITE)
    save(c, "messageSendFail")


def bubbles():
    # Own messages: teal, the tail on the right near the top (stretched at x 5 and y 35 points).
    c = Canvas(40, 80)
    c.fill(rounded(0, 0, 28, 80, 10), TEAL)
    c.fill(polygon([(26, 18), (39, 26), (26, 34)]), TEAL)
    save(c, "chat_sender_bg")
    # Received messages: white with a grey edge, the tail on the left (stretched at x 35, y 35).
    c = Canvas(84, 80)
    outer = lambda x, y: rounded(10, 0, 84, 80, 10)(x, y) or polygon([(12, 18), (0, 26), (12, 34)])(x, y)
    inner = lambda x, y: rounded(12, 2, 82, 78, 8)(x, y) or polygon([(14, 20.5), (3.5, 26), (14, 31.5)])(x, y)
    c.fill(outer, BUBBLE_BORDER)
    c.fill(inner, WHITE)
    save(c, "chat_receiver_bg")


def scenery():
    c = Canvas(200, 200)
    c.gradient((120, 180, 235), (200, 230, 250))
    c.fill(circle(150, 50, 18), (255, 220, 110))
    c.fill(polygon([(0, 150), (60, 70), (120, 150)]), (90, 130, 110))
    c.fill(polygon([(70, 150), (140, 60), (200, 130), (200, 150)]), (70, 110, 95))
    c.fill(polygon([(128, 76), (140, 60), (152, 74), (146, 80), (140, 74), (134, 80)]), WHITE)
    c.fill(lambda x, y: y >= 148, (110, 170, 90))
    c.fill(lambda x, y: y >= 175 and abs(x - 100 - (y - 175) * 0.8) < 10 + (y - 175) * 0.4, (210, 190, 140))
    save(c, "scenery")


def location_preview():
    c = Canvas(200, 200, (236, 232, 222, 255))
    for x in range(0, 200, 50):
        c.fill(lambda px, py, x=x: abs(px - x - 20) < 4, WHITE)
    for y in range(0, 200, 45):
        c.fill(lambda px, py, y=y: abs(py - y - 30) < 5, (250, 215, 120))
    c.fill(lambda x, y: 120 < x < 170 and 120 < y < 160, (180, 215, 160))
    c.fill(circle(100, 86, 20), (225, 70, 60))
    c.fill(polygon([(84, 96), (116, 96), (100, 124)]), (225, 70, 60))
    c.fill(circle(100, 86, 7), WHITE)
    save(c, "chat_location_preview")


def voice_frame(name, colour, arcs, facing_right):
    c = Canvas(40, 40)
    cx = 8 if facing_right else 32

    def side(x):
        return x > cx if facing_right else x < cx

    c.fill(circle(cx, 20, 3.5), colour)
    for i, radius in enumerate((11, 18)):
        if i < arcs:
            arc = ring(cx, 20, radius, 3)
            c.fill(lambda x, y, arc=arc: arc(x, y) and side(x) and abs(y - 20) < abs(x - cx) * 1.1, colour)
    save(c, name)


def voice_frames():
    for step in range(4):
        voice_frame("chat_receiver_audio_playing%03d" % step, GREY, step % 3, True)
        voice_frame("chat_sender_audio_playing_%03d" % step, WHITE, step % 3, False)
    voice_frame("chat_receiver_audio_playing_full", GREY, 2, True)
    voice_frame("chat_sender_audio_playing_full", WHITE, 2, False)


def friend_arrow():
    c = Canvas(28, 28)
    c.fill(capsule(9, 6, 18, 14, 2.2), GREY)
    c.fill(capsule(9, 22, 18, 14, 2.2), GREY)
    save(c, "chat_friend_arrow")


def bar_button(name, colour, mark):
    # 35 pt: the mark inside a round outline.
    c = Canvas(70, 70)
    c.fill(ring(35, 35, 31, 3), colour)
    mark(c, colour)
    save(c, name)


def microphone(c, colour):
    c.fill(capsule(35, 20, 35, 36, 11), colour)
    c.fill(lambda x, y: ring(35, 33, 16, 3)(x, y) and y > 33, colour)
    c.fill(capsule(35, 49, 35, 54, 3), colour)


def keyboard(c, colour):
    c.fill(lambda x, y: rounded(15, 22, 55, 48, 4)(x, y) and not rounded(18, 25, 52, 45, 2)(x, y), colour)
    for y in (30, 36):
        for i in range(5):
            c.fill(rounded(21 + 6 * i, y - 1.5, 25 + 6 * i, y + 1.5, 0.5), colour)
    c.fill(rounded(26, 40.5, 44, 43, 0.5), colour)


def smile(c, colour):
    c.fill(circle(27, 29, 3.2), colour)
    c.fill(circle(43, 29, 3.2), colour)
    c.fill(lambda x, y: ring(35, 34, 13, 3)(x, y) and y > 38, colour)


def plus(c, colour):
    c.fill(capsule(35, 21, 35, 49, 3.2), colour)
    c.fill(capsule(21, 35, 49, 35, 3.2), colour)


def record_background(name, fill):
    # 30 pt, stretched at 10 points: a rounded button with a grey edge.
    c = Canvas(60, 60)
    c.fill(rounded(0, 0, 60, 60, 10), BUBBLE_BORDER)
    c.fill(rounded(2, 2, 58, 58, 8), fill)
    save(c, name)


def toolbar_buttons():
    bar_button("chatBar_record", GREY, microphone)
    bar_button("chatBar_keyboard", GREY, keyboard)
    bar_button("chatBar_face", GREY, smile)
    bar_button("chatBar_faceSelected", TEAL, smile)
    bar_button("chatBar_more", GREY, plus)
    bar_button("chatBar_moreSelected", TEAL, plus)
    record_background("chatBar_recordBg", (250, 250, 250))
    record_background("chatBar_recordSelectedBg", (220, 220, 220))


def main():
    sys_message()
    comment()
    zan()
    game_logo()
    chat_button()
    send_fail()
    bubbles()
    scenery()
    location_preview()
    voice_frames()
    friend_arrow()
    toolbar_buttons()


if __name__ == "__main__":
    main()
