#!/usr/bin/python3
"""Decodes every frame of an animation with Pillow, for cross-checks.

Prints "WIDTH HEIGHT FRAMES LOOP DELAY..." on one line (LOOP -1 when the
file gives none, delays in whole milliseconds), then the frames one after
another as red, green, blue, alpha bytes (straight alpha), rows top to
bottom. Exits 1 when Pillow cannot read the file.

"""
import sys

from PIL import Image, ImageSequence

try:
    with Image.open(sys.argv[1]) as image:
        frames = []
        delays = []
        for frame in ImageSequence.Iterator(image):
            frames.append(frame.convert("RGBA").tobytes())
            delays.append(round(frame.info.get("duration", 0)))
        loop = image.info.get("loop", -1)
        width, height = image.size
except Exception as error:  # any refusal counts as "cannot read"
    print(error, file=sys.stderr)
    sys.exit(1)
header = [width, height, len(frames), loop] + delays
sys.stdout.buffer.write((" ".join(str(v) for v in header) + "\n").encode())
for frame in frames:
    sys.stdout.buffer.write(frame)
