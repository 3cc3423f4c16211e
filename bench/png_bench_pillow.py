#!/usr/bin/python3
"""Times Pillow's PNG decode and encode (compress level 7) of one file.

Usage: png_bench_pillow.py INPUT.png OUTPUT.png DECODE_REPEATS ENCODE_REPEATS
Prints: decode_ms encode_ms (CPU time) peak_rss_kib_after_decode (each the best of its repeats).
Run with /usr/bin/python3 (python3-pil); bench/install-peers installs it.
"""
import resource
import sys
import time

from PIL import Image


def main():
    source, target = sys.argv[1], sys.argv[2]
    repeats, encode_repeats = int(sys.argv[3]), int(sys.argv[4])
    decode = []
    image = None
    for _ in range(repeats):
        start = time.process_time()
        image = Image.open(source)
        image.load()
        decode.append(time.process_time() - start)
    rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    encode = []
    for _ in range(encode_repeats):
        start = time.process_time()
        image.save(target, compress_level=7)
        encode.append(time.process_time() - start)
    print(f"{min(decode) * 1000:.1f} {min(encode) * 1000:.1f} {rss}")


if __name__ == "__main__":
    main()
