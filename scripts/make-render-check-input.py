#!/usr/bin/env python3
"""Writes tests/data/render-check-input.wav: half a second of stereo noise at
48 kHz, 24-bit, from a fixed linear congruential generator, with a quiet
sine under it. The renders of this file made on Linux, macOS and Windows must
be the same bytes (scripts/render-check.sh). Our own data, reproduced by this
script; it is released with Vorn's source under the project's licence."""
import math
import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent / "lib"))
from wav import pcm_wav  # noqa: E402

RATE, FRAMES, CHANNELS = 48000, 24000, 2
state = 12345


def noise():
    global state
    state = (state * 1103515245 + 12345) % 2**31
    return state / 2**31 * 2.0 - 1.0


frames = bytearray()
for i in range(FRAMES):
    for c in range(CHANNELS):
        value = 0.04 * noise() + 0.02 * math.sin(2 * math.pi * 220.0 * (c + 1) * i / RATE)
        sample = max(-(2**23), min(2**23 - 1, round(value * 2**23)))
        frames += struct.pack("<i", sample)[:3]

target = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "render-check-input.wav"
target.write_bytes(pcm_wav(RATE, CHANNELS, 24, frames))
print(target)
