#!/usr/bin/python3
"""Writes animated PNG and WebP samples with Pillow into the folder given.

Every frame differs from the one before, and alpha is 0 or 255 only, so
that any reader that composites by the standards gives the same frames.
apng_<dispose>_<blend>.png: RGBA frames with that dispose and blend
operation; apng_default_image.png: a default image that is not a frame;
apng_palette.png: palette frames with a transparent entry;
apng_rgb.png: opaque frames; webp_lossless.webp: a lossless animation.

"""
import os
import sys

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 24, 20
DELAYS = [40, 70, 100, 130]
LOOP = 3


def frames(mode="RGBA"):
    result = []
    for i in range(len(DELAYS)):
        image = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        draw.rectangle([0, 0, WIDTH - 1, 4], fill=(200, 30 * i, 10, 255))
        draw.rectangle([2 + 4 * i, 6, 9 + 4 * i, 15], fill=(20, 90, 40 * i + 10, 255))
        draw.ellipse([12 - i, 8, 20, 19 - i], fill=(250, 250, 20 * i, 255))
        draw.point([(i, HEIGHT - 1), (WIDTH - 1 - i, HEIGHT - 2)], fill=(0, 0, 0, 0))
        if mode == "RGB":
            image = image.convert("RGB")
        elif mode == "P":
            image = image.convert("P", palette=Image.ADAPTIVE, colors=32)
            image.info["transparency"] = 0
        result.append(image)
    return result


def main(folder):
    disposals = {"none": 0, "background": 1, "previous": 2}
    blends = {"source": 0, "over": 1}
    for dname, dispose in disposals.items():
        for bname, blend in blends.items():
            first, *rest = frames()
            first.save(os.path.join(folder, f"apng_{dname}_{bname}.png"), save_all=True,
                       append_images=rest, duration=DELAYS, loop=LOOP, disposal=dispose,
                       blend=blend)
    default = Image.new("RGBA", (WIDTH, HEIGHT), (9, 99, 199, 255))
    default.save(os.path.join(folder, "apng_default_image.png"), save_all=True,
                 append_images=frames(), default_image=True, duration=DELAYS,
                 loop=LOOP)
    first, *rest = frames("P")
    first.save(os.path.join(folder, "apng_palette.png"), save_all=True, append_images=rest,
               duration=DELAYS, loop=LOOP, transparency=0)
    first, *rest = frames("RGB")
    first.save(os.path.join(folder, "apng_rgb.png"), save_all=True, append_images=rest,
               duration=DELAYS, loop=0)
    first, *rest = frames()
    first.save(os.path.join(folder, "webp_lossless.webp"), save_all=True, append_images=rest,
               duration=DELAYS, loop=LOOP, lossless=True, exact=True)


main(sys.argv[1])
