#!/usr/bin/python3
"""Makes animated GIFs with Pillow, and decodes them with it, for cross-checks.

Usage:
  gif_animation.py make FILE CASE   writes the animation CASE (see CASES)
  gif_animation.py frames FILE      prints "FRAMES WIDTH HEIGHT LOOP" (LOOP
                                    -1 without a loop extension), one line of
                                    the frames' delays in ms, then every
                                    frame as Pillow composites it: red,
                                    green, blue, alpha bytes, rows top to
                                    bottom.
Exits 1 when Pillow cannot do it.
"""
import sys

from PIL import Image, ImageSequence


def ramp(width, height, seed):
    """A frame of few colours and no symmetry, different for each seed."""
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = ((x * 40 + seed * 70) % 256, (y * 50 + seed * 30) % 256,
                            ((x ^ y) * 20 + seed * 11) % 256)
    return image


def with_hole(image, box):
    """The frame with a transparent rectangle."""
    rgba = image.convert("RGBA")
    rgba.paste((0, 0, 0, 0), box)
    return rgba


def moving_block(width, height, count):
    """A dark screen with a light block stepping across it: most of each
    frame stays as it was."""
    frames = []
    for i in range(count):
        image = Image.new("RGB", (width, height), (20, 30, 40))
        image.paste((250, 200 - 10 * i, 30), (2 + 2 * i, 3, 8 + 2 * i, 9))
        frames.append(image)
    return frames


def taking_turns():
    """Two frames shown in turn: the first with a hole, the second a block
    that covers part of it."""
    first = with_hole(ramp(12, 8, 0), (1, 1, 5, 5))
    second = first.copy()
    second.paste((250, 200, 30, 255), (3, 2, 9, 7))
    return [first, second, first, second, first]


# Each case: frames, keyword arguments to save.
CASES = {
    # Three plays, delays of several lengths.
    "delays": lambda: ([ramp(9, 7, s) for s in range(3)],
                       {"duration": [40, 120, 70], "loop": 2}),
    # No loop extension: it plays once.
    "once": lambda: (moving_block(16, 12, 4), {"duration": 100}),
    # For ever, with frames that turn shown pixels transparent.
    "holes": lambda: ([with_hole(ramp(10, 8, 0), (2, 2, 5, 5)),
                       with_hole(ramp(10, 8, 1), (4, 1, 9, 6)),
                       ramp(10, 8, 2).convert("RGBA")],
                      {"duration": 60, "loop": 0, "disposal": 2}),
    # Frames that take turns, with transparency.
    "turns": lambda: (taking_turns(), {"duration": 80, "loop": 0, "disposal": 2}),
}


def make(path, case):
    frames, options = CASES[case]()
    frames[0].save(path, save_all=True, append_images=frames[1:], **options)


def frames(path):
    with Image.open(path) as image:
        loop = image.info.get("loop", -1)
        out = sys.stdout.buffer
        pictures = []
        delays = []
        for frame in ImageSequence.Iterator(image):
            delays.append(frame.info.get("duration", 0))
            pictures.append(frame.convert("RGBA").tobytes())
        out.write(f"{len(pictures)} {image.width} {image.height} {loop}\n".encode())
        out.write((" ".join(str(int(d)) for d in delays) + "\n").encode())
        for picture in pictures:
            out.write(picture)


try:
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        frames(sys.argv[2])
except Exception as error:  # any refusal counts as "cannot"
    print(error, file=sys.stderr)
    sys.exit(1)
