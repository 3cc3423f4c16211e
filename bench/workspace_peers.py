#!/usr/bin/python3
"""Opens a JPEG and fits it to the preview area with Pixmend, Pillow and libvips, in one run.

Usage: workspace_peers.py JPEG [RUNS] [WORKSPACE_BENCH]

- Pixmend: build/bench/bench/workspace_bench in modes 0 (area average) and 2
  (Lanczos3) on the same file; its own lines are printed as they come (the
  "whole" line is the figure to compare; "first" is the first open of a
  process, "best" the best of RUNS).
- Pixmend with a colour profile: the photo saved again by Pillow twice with
  the same coding (quality "keep": the file's own tables and subsampling),
  once plain and once with the Adobe RGB profile of the test data embedded
  (icc_profile=); workspace_bench mode 0 opens both, the tagged one until its
  fitted view is converted to sRGB, and prints their ratio.
- Pillow: Image.open, load (the full-size decode), then resize to the fitted
  size with BOX (mode 0's job) and with LANCZOS (mode 2's job).
- Pillow with shrink-on-load: Image.draft to the fitted size (libjpeg's DCT
  scaling, as Pixmend's quick first picture of a cold open), load, then BOX
  to the fitted size: the time to a first picture, not to an exact fit.
- libvips: vipsthumbnail to the same box. It decodes with shrink-on-load
  (libjpeg's DCT scaling to 1/8 of the size and less), so it never makes the
  full-size picture and does much less work than the others; its time is that
  of a whole process, start-up included (shown apart as "vips start-up").
Times are wall clock in milliseconds, best of RUNS, the peers taken in turn.
Run with /usr/bin/python3 (python3-pil and libvips-tools: bench/install-peers).
"""
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

AREA = (556, 300)  # the preview area of the window at its designed size


def fitted_size(width, height):
    scale = min(AREA[0] / width, AREA[1] / height)
    return max(1, int(width * scale)), max(1, int(height * scale))


def best_of(runs, work):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best * 1e3


def main():
    path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    here = os.path.dirname(os.path.abspath(__file__))
    bench = sys.argv[3] if len(sys.argv) > 3 else os.path.join(
        here, "..", "build", "bench", "bench", "workspace_bench")

    for mode in (0, 2):
        out = subprocess.run([bench, str(mode), path, str(runs)], check=True,
                             capture_output=True, text=True).stdout
        print("Pixmend workspace_bench mode %d" % mode)
        for line in out.splitlines():
            if not line.startswith("switch"):
                print("  " + line)

    with Image.open(path) as probe:
        size = fitted_size(*probe.size)

    def pillow(resample):
        def work():
            with Image.open(path) as image:
                image.load()
                image.resize(size, resample, reducing_gap=None)
        return work

    def pillow_draft():
        with Image.open(path) as image:
            image.draft("RGB", size)
            image.load()
            image.resize(size, Image.BOX, reducing_gap=None)

    with tempfile.TemporaryDirectory() as folder:
        plain = os.path.join(folder, "plain.jpg")
        tagged = os.path.join(folder, "tagged.jpg")
        with open(os.path.join(here, "..", "tests", "data", "icc", "colord",
                               "AdobeRGB1998.icc"), "rb") as profile_file:
            profile = profile_file.read()
        with Image.open(path) as image:
            image.save(plain, quality="keep")
            image.save(tagged, quality="keep", icc_profile=profile)
        out = subprocess.run([bench, "0", plain, str(runs), tagged], check=True,
                             capture_output=True, text=True).stdout
        print("Pixmend workspace_bench mode 0, the photo saved again plain and tagged")
        for line in out.splitlines():
            if not line.startswith("switch"):
                print("  " + line)

    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "thumb.jpg")

        def vips():
            subprocess.run(["vipsthumbnail", path, "--size", "%dx%d" % AREA, "-o", target],
                           check=True)

        def vips_startup():
            subprocess.run(["vipsthumbnail", "--vips-version"], check=True,
                           stdout=subprocess.DEVNULL)

        times = {"box": [], "lanczos": [], "draft": [], "vips": [], "startup": []}
        for _ in range(runs):
            times["box"].append(best_of(1, pillow(Image.BOX)))
            times["draft"].append(best_of(1, pillow_draft))
            times["lanczos"].append(best_of(1, pillow(Image.LANCZOS)))
            times["vips"].append(best_of(1, vips))
            times["startup"].append(best_of(1, vips_startup))
    print("peers, fitted to %dx%d, best of %d (ms)" % (size[0], size[1], runs))
    print("  Pillow open + load + resize BOX      %8.1f" % min(times["box"]))
    print("  Pillow open + load + resize LANCZOS  %8.1f" % min(times["lanczos"]))
    print("  Pillow open + draft + load + BOX     %8.1f" % min(times["draft"]))
    print("  vipsthumbnail (shrink-on-load)       %8.1f" % min(times["vips"]))
    print("  vips start-up (vipsthumbnail --vips-version) %8.1f" % min(times["startup"]))


if __name__ == "__main__":
    main()
