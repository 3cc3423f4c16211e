#!/usr/bin/python3
"""Writes a small animated GIF with Pillow, for the command-line tool's tests.

Usage: animated_gif_sample.py FOLDER

Writes FOLDER/anim.gif: three 20 x 12 frames shown 50, 80 and 120 ms, played
for ever; the second frame changes only a part of the canvas, so it shows
over the first. Then FOLDER/frame1.png ... frame3.png: each frame as Pillow
composites it, the oracle for the frames a reader gives.
"""
import os
import sys

from PIL import Image, ImageDraw

folder = sys.argv[1]
first = Image.new("RGB", (20, 12), (200, 30, 40))
ImageDraw.Draw(first).rectangle((2, 2, 9, 7), fill=(10, 90, 220))
second = first.copy()
ImageDraw.Draw(second).rectangle((8, 4, 17, 10), fill=(250, 240, 20))
third = Image.new("RGB", (20, 12), (20, 160, 70))
ImageDraw.Draw(third).line((0, 11, 19, 0), fill=(255, 255, 255))
path = os.path.join(folder, "anim.gif")
first.save(path, save_all=True, append_images=[second, third], duration=[50, 80, 120], loop=0,
           disposal=1, optimize=False)
with Image.open(path) as image:
    for index in range(image.n_frames):
        image.seek(index)
        image.convert("RGB").save(os.path.join(folder, f"frame{index + 1}.png"))
