#!/usr/bin/python3
"""Decodes an image with Pillow, an independent reader, for cross-checks.

Prints "WIDTH HEIGHT\n" and then the pixels as red, green, blue bytes, rows
top to bottom. Exits 1 when Pillow cannot read the file. With --upright
after the file, the picture is first turned as its EXIF orientation says;
with --rgba the pixels are red, green, blue, alpha bytes (straight alpha).

"""
import sys

from PIL import Image, ImageOps

try:
    with Image.open(sys.argv[1]) as image:
        image.load()
        if "--upright" in sys.argv[2:]:
            image = ImageOps.exif_transpose(image)
        rgb = image.convert("RGBA" if "--rgba" in sys.argv[2:] else "RGB")
except Exception as error:  # any refusal counts as "cannot read"
    print(error, file=sys.stderr)
    sys.exit(1)
sys.stdout.buffer.write(f"{rgb.width} {rgb.height}\n".encode())
sys.stdout.buffer.write(rgb.tobytes())
