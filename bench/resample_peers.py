#!/usr/bin/python3
"""Times Pixmend's resampling engines side by side with the peers a user
might pick instead: Pillow, OpenCV, libvips and ImageMagick, resize only,
each on one thread where it allows.

    bench/resample_peers.py [--install] [--runs N] [--bench PATH]

--install runs bench/install-peers (Pillow, OpenCV, libvips, ImageMagick from
Debian). PATH is the resample_bench program
of a release build (default build/bench/bench/resample_bench; build it with
`cmake --preset bench && cmake --build --preset bench`). Run with /usr/bin/python3,
the interpreter Debian's python3-pil and python3-opencv belong to.
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


# name, source size, target size, kind; the order of resample_bench's lines.
CASES = [
    ("6000x4000->1500x1000 lanczos3", (6000, 4000), (1500, 1000), "lanczos3"),
    ("6000x4000->1500x1000 mitchell", (6000, 4000), (1500, 1000), "mitchell"),
    ("6000x4000->1500x1000 area", (6000, 4000), (1500, 1000), "area"),
    ("1600x1200->408x306 area", (1600, 1200), (408, 306), "area"),
    ("1500x1000->6000x4000 lanczos3", (1500, 1000), (6000, 4000), "lanczos3"),
]


def install():
    subprocess.run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "install-peers")],
                   check=True)


def median_ms(runs, body):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        body()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def pillow_times(runs, sources):
    try:
        from PIL import Image
    except ImportError:
        return {}
    kinds = {"lanczos3": Image.Resampling.LANCZOS, "mitchell": Image.Resampling.BICUBIC,
             "area": Image.Resampling.BOX}
    result = {}
    for name, size, target, kind in CASES:
        image = Image.open(sources[size]).convert("RGB")
        image.load()
        image.resize(target, kinds[kind])
        result[name] = (median_ms(runs, lambda: image.resize(target, kinds[kind])),
                        "bicubic" if kind == "mitchell" else "")
    return result


def opencv_times(runs, sources):
    try:
        import cv2
    except ImportError:
        return {}
    cv2.setNumThreads(1)
    kinds = {"lanczos3": cv2.INTER_LANCZOS4, "mitchell": cv2.INTER_CUBIC, "area": cv2.INTER_AREA}
    result = {}
    for name, size, target, kind in CASES:
        image = cv2.imread(sources[size], cv2.IMREAD_COLOR)
        cv2.resize(image, target, interpolation=kinds[kind])
        ms = median_ms(runs, lambda: cv2.resize(image, target, interpolation=kinds[kind]))
        # Its Lanczos and cubic do not widen the filter when reducing: not the same job.
        same_job = kind == "area" or target[0] > size[0]
        result[name] = (ms, "" if same_job else "not widened")
    return result


def vips_times(runs, sources):
    path = ctypes.util.find_library("vips")
    if not path:
        return {}
    os.environ["VIPS_CONCURRENCY"] = "1"
    vips = ctypes.CDLL(path)
    gobject = ctypes.CDLL(ctypes.util.find_library("gobject-2.0"))
    if vips.vips_init(b"resample_peers") != 0:
        return {}
    vips.vips_concurrency_set(1)
    vips.vips_cache_set_max(0)
    vips.vips_image_new_from_file.restype = ctypes.c_void_p
    vips.vips_image_copy_memory.restype = ctypes.c_void_p
    vips.vips_image_copy_memory.argtypes = [ctypes.c_void_p]
    gobject.g_object_unref.argtypes = [ctypes.c_void_p]
    kernels = {"lanczos3": 5, "mitchell": 3}
    result = {}
    for name, size, target, kind in CASES:
        loaded = vips.vips_image_new_from_file(sources[size].encode(), None)
        image = vips.vips_image_copy_memory(ctypes.c_void_p(loaded))
        gobject.g_object_unref(ctypes.c_void_p(loaded))
        scale = target[0] / size[0]

        def once():
            out = ctypes.c_void_p()
            if kind == "area":
                if size[0] % target[0] or size[1] % target[1]:
                    return False
                status = vips.vips_shrink(ctypes.c_void_p(image), ctypes.byref(out),
                                          ctypes.c_double(size[0] / target[0]),
                                          ctypes.c_double(size[1] / target[1]), None)
            else:
                # gap 0: the whole reduction through the widened kernel.
                status = vips.vips_resize(ctypes.c_void_p(image), ctypes.byref(out), ctypes.c_double(scale),
                                          b"kernel", ctypes.c_int(kernels[kind]), b"gap", ctypes.c_double(0.0),
                                          None)
            if status != 0:
                return False
            memory = vips.vips_image_copy_memory(out)
            gobject.g_object_unref(out)
            gobject.g_object_unref(ctypes.c_void_p(memory))
            return True

        if once():
            result[name] = (median_ms(runs, once), "shrink" if kind == "area" else "gap 0")
        gobject.g_object_unref(ctypes.c_void_p(image))
    return result


def magick_times(runs, sources, folder):
    if not shutil.which("convert"):
        return {}
    filters = {"lanczos3": "Lanczos", "mitchell": "Mitchell", "area": "Box"}
    caches = {}
    for size, path in sources.items():
        caches[size] = os.path.join(folder, "source_%dx%d.mpc" % size)
        subprocess.run(["convert", path, caches[size]], check=True)
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1")
    result = {}
    for name, size, target, kind in CASES:
        base = ["convert", "-limit", "thread", "1", caches[size]]
        resize = ["-filter", filters[kind], "-resize", "%dx%d!" % target]
        # The pixel cache is mapped, not decoded; a run without the resize is
        # taken off to leave the resize alone.
        with_resize = median_ms(runs, lambda: subprocess.run(base + resize + ["null:"], env=env, check=True))
        without = median_ms(runs, lambda: subprocess.run(base + ["null:"], env=env, check=True))
        result[name] = (max(with_resize - without, 0.0), "process, less a run without resize")
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--install", action="store_true")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--bench", default="build/bench/bench/resample_bench")
    args = parser.parse_args()
    if args.install:
        install()

    with tempfile.TemporaryDirectory(prefix="pixmend-bench-") as folder:
        output = subprocess.run([args.bench, "--runs", str(args.runs), "--save-sources", folder],
                                check=True, capture_output=True, text=True).stdout
        pixmend = {}
        for line in output.splitlines()[1:]:
            parts = line.rsplit(None, 3)
            pixmend[parts[0].strip()] = (float(parts[1]), float(parts[2]))
        sources = {size: os.path.join(folder, "source_%dx%d.bmp" % size) for _, size, _, _ in CASES}
        peers = {
            "Pillow": pillow_times(args.runs, sources),
            "OpenCV": opencv_times(args.runs, sources),
            "libvips": vips_times(args.runs, sources),
            "ImageMagick": magick_times(max(3, args.runs // 2), sources, folder),
        }

    names = [peer for peer in peers if peers[peer]]
    header = "%-31s %9s" % ("case (ms)", "Pixmend") + "".join(" %11s" % n for n in names) + \
        " %14s %11s %8s" % ("fastest peer", "÷ Pixmend", "2 thr")
    print(header)
    for name, _, _, _ in CASES:
        one, two = pixmend[name]
        cells = []
        fastest = None
        for peer in names:
            ms, note = peers[peer].get(name, (None, ""))
            if ms is None:
                cells.append(" %11s" % "-")
                continue
            cells.append(" %10.1f%s" % (ms, "*" if note == "not widened" else " "))
            if note != "not widened" and (fastest is None or ms < fastest[1]):
                fastest = (peer, ms)
        ratio = "%.2f" % (fastest[1] / one) if fastest else "-"
        print("%-31s %9.1f" % (name, one) + "".join(cells) +
              " %14s %11s %8.1f" % (fastest[0] if fastest else "-", ratio, two))
    print("\n* does not widen the filter when reducing (not the same job); left out of the fastest peer.")
    print("Pillow's and OpenCV's 'mitchell' is their bicubic; ImageMagick is timed as a process less a run "
          "without the resize; Pixmend's 2 thr column is the same engine on two threads.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
