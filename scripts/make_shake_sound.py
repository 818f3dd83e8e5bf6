#!/usr/bin/env python3
"""Writes resources/shake.wav: the web pages' shake sound, a short falling rattle
(0.3 s, 22 050 Hz, 16-bit mono)."""
import math
import os
import struct
import wave

RATE = 22050
SECONDS = 0.3


def main():
    path = os.path.join(os.path.dirname(__file__), "..", "resources", "shake.wav")
    frames = bytearray()
    count = int(RATE * SECONDS)
    phase = 0.0
    for i in range(count):
        t = i / RATE
        frequency = 900 - 600 * (t / SECONDS)          # falls from 900 Hz to 300 Hz
        phase += 2 * math.pi * frequency / RATE
        rattle = 1.0 if (int(t * 40) % 2 == 0) else 0.55  # 20 shakes a second
        envelope = min(1.0, t / 0.01) * (1 - t / SECONDS)
        sample = 0.6 * envelope * rattle * math.sin(phase)
        frames += struct.pack("<h", int(sample * 32767))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
