#!/usr/bin/python3
"""Decodes pictures with Pillow, an independent reader, keeping their profile.

Usage: pil_decode_tagged.py FILE...

For each FILE, writes FILE.rgb (red, green, blue bytes, rows top to bottom,
as stored: no orientation applied) and FILE.icc (the embedded ICC profile;
empty when there is none), and prints "WIDTH HEIGHT" on a line of its own.
Exits 1 when Pillow cannot read a file.
"""
import sys

from PIL import Image

for path in sys.argv[1:]:
    with Image.open(path) as image:
        image.load()
        profile = image.info.get("icc_profile") or b""
        rgb = image.convert("RGB")
    with open(path + ".rgb", "wb") as f:
        f.write(rgb.tobytes())
    with open(path + ".icc", "wb") as f:
        f.write(profile)
    print(rgb.width, rgb.height)
