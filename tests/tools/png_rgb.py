#!/usr/bin/python3
"""Prints a PNG's size as "WIDTH HEIGHT" on one line, then its pixels as raw
RGB bytes, rows top to bottom. Tests use it to read reference images with
Pillow, an independent PNG reader."""
import sys

from PIL import Image

with Image.open(sys.argv[1]) as image:
    rgb = image.convert("RGB")
    out = sys.stdout.buffer
    out.write(b"%d %d\n" % rgb.size)
    out.write(rgb.tobytes())
