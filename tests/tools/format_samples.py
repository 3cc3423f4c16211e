#!/usr/bin/python3
"""Writes the WebP, TIFF and EXIF-oriented JPEG samples the reader tests use.

Usage: format_samples.py FOLDER

Every picture is made here with Pillow, so the tests need no stored files.
Each is small and has no symmetry, so that a mirrored or turned decoding
cannot pass for the right one.
"""
import sys

from PIL import Image

folder = sys.argv[1]


def path(name):
    return f"{folder}/{name}"


def colour_picture(width, height, seed=0):
    """Smooth ramps with a few flat blocks: lossy codecs keep them closely."""
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = ((x * 255 // max(width - 1, 1) + seed) % 256,
                            (y * 255 // max(height - 1, 1) + 2 * seed) % 256,
                            ((x + y) * 7 + 3 * seed) % 256)
    # A dark block at the top left and a light one at the bottom right mark
    # the orientation.
    for y in range(height // 3):
        for x in range(width // 3):
            pixels[x, y] = (20, 30, 40)
            pixels[width - 1 - x, height - 1 - y] = (240, 230, 200)
    return image


def noisy_picture(width, height, seed):
    """Every pixel different: for lossless codecs."""
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 37 + y * 11 + seed) % 256, (x * 5 + y * 71 + seed * 3) % 256,
                    (x * y + seed * 7) % 256) for y in range(height) for x in range(width)])
    return image


# WebP: lossy, lossless, lossless and lossy with alpha, and an animation
# whose first frame is the one read.
colour_picture(37, 23).save(path("lossy.webp"), quality=90)
noisy_picture(29, 17, 1).save(path("lossless.webp"), lossless=True)
rgba = noisy_picture(19, 13, 2).convert("RGBA")
rgba.putalpha(Image.linear_gradient("L").resize((19, 13)))
rgba.save(path("alpha.webp"), lossless=True, exact=True)
soft = colour_picture(31, 21, 5).convert("RGBA")
soft.putalpha(Image.radial_gradient("L").resize((31, 21)))
soft.save(path("alpha_lossy.webp"), quality=80)
first, second = noisy_picture(21, 15, 3), noisy_picture(21, 15, 4)
first.save(path("animated.webp"), save_all=True, append_images=[second], lossless=True,
           duration=100, loop=0)

# TIFF as Pillow writes it: grey, bilevel, 16-bit grey, palette, RGB under
# each compression, CMYK, alpha, and two pages.
noisy = noisy_picture(33, 21, 5)
noisy.convert("L").save(path("grey8.tif"))
noisy.convert("1").save(path("bilevel.tif"))
noisy.convert("1").save(path("bilevel_g4.tif"), compression="group4")
grey16 = Image.new("I;16", (23, 11))
grey16.putdata([(x * 2851 + y * 977) % 65536 for y in range(11) for x in range(23)])
grey16.save(path("grey16.tif"))
noisy.quantize(200).save(path("palette8.tif"))
noisy.save(path("rgb.tif"))
for compression in ("tiff_lzw", "tiff_adobe_deflate", "packbits"):
    noisy.save(path(f"rgb_{compression}.tif"), compression=compression)
colour_picture(32, 24).save(path("rgb_jpeg.tif"), compression="jpeg", quality=95)
noisy.convert("CMYK").save(path("cmyk.tif"))
noisy.convert("RGBA").save(path("rgba.tif"))
soft_tiff = noisy.convert("RGBA")
soft_tiff.putalpha(Image.linear_gradient("L").resize(noisy.size))
soft_tiff.save(path("rgba_soft.tif"), compression="tiff_lzw")
soft_tiff.convert("LA").save(path("grey_alpha.tif"))
noisy.save(path("two_pages.tif"), save_all=True, append_images=[noisy_picture(33, 21, 6)])
# A fax page stored on its side, which its Orientation tag turns upright.
noisy.convert("1").save(path("fax_orientation6.tif"), compression="group4", tiffinfo={274: 6})

# JPEG with each EXIF orientation, and the source they were made from.
oriented = colour_picture(24, 16, 9)
for value in range(1, 9):
    exif = Image.Exif()
    exif[0x0112] = value
    oriented.save(path(f"orientation{value}.jpg"), quality=95, exif=exif.tobytes())

# The source of the HEIF and AVIF samples, which heif-enc makes from it.
colour_picture(64, 48, 11).save(path("heif_source.png"))
