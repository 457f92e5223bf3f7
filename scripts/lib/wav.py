#!/usr/bin/env python3
"""WAV files for the scripts: the header of plain PCM, and white noise.

    scripts/lib/wav.py noise FILE RATE CHANNELS SECONDS
        writes SECONDS of full-scale white noise, 16-bit, from the system's
        random source (a different file every time)."""
import os
import struct
import sys


def pcm_wav(rate, channels, bits, frames):
    """The bytes of a PCM WAV file holding the given interleaved sample bytes."""
    block = channels * bits // 8
    header = b"RIFF" + struct.pack("<I", 36 + len(frames)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block, block, bits)
    header += b"data" + struct.pack("<I", len(frames))
    return header + bytes(frames)


def main(arguments):
    if len(arguments) != 5 or arguments[0] != "noise":
        sys.exit(__doc__)
    path, rate, channels, seconds = arguments[1], int(arguments[2]), int(arguments[3]), int(arguments[4])
    with open(path, "wb") as file:
        file.write(pcm_wav(rate, channels, 16, os.urandom(rate * channels * 2 * seconds)))


if __name__ == "__main__":
    main(sys.argv[1:])
