#!/usr/bin/env python3
"""Writes the app's two sounds into resources/ (22 050 Hz, 16-bit mono):
shake.wav, the web pages' shake sound, a short falling rattle (0.3 s); and kiss.wav, the
settings page's rating sound, two quick rising chirps (0.35 s)."""
import math
import os
import struct
import wave

RATE = 22050


def write(name, samples):
    path = os.path.join(os.path.dirname(__file__), "..", "resources", name)
    frames = bytearray()
    for sample in samples:
        frames += struct.pack("<h", int(sample * 32767))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


def shake():
    seconds = 0.3
    phase = 0.0
    for i in range(int(RATE * seconds)):
        t = i / RATE
        frequency = 900 - 600 * (t / seconds)          # falls from 900 Hz to 300 Hz
        phase += 2 * math.pi * frequency / RATE
        rattle = 1.0 if (int(t * 40) % 2 == 0) else 0.55  # 20 shakes a second
        envelope = min(1.0, t / 0.01) * (1 - t / seconds)
        yield 0.6 * envelope * rattle * math.sin(phase)


def kiss():
    chirp, gap = 0.12, 0.11                            # chirp, pause, chirp
    phase = 0.0
    for i in range(int(RATE * (2 * chirp + gap))):
        t = i / RATE
        local = t if t < chirp else t - chirp - gap
        if local < 0 or local >= chirp:
            yield 0.0
            continue
        frequency = 1400 + 1800 * (local / chirp)      # rises from 1400 Hz to 3200 Hz
        phase += 2 * math.pi * frequency / RATE
        envelope = math.sin(math.pi * local / chirp) ** 2
        yield 0.5 * envelope * math.sin(phase)


def main():
    write("shake.wav", shake())
    write("kiss.wav", kiss())


if __name__ == "__main__":
    main()
