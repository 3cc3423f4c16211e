#!/usr/bin/python3
"""Writes the PNG files with colour profiles, EXIF and XMP the PNG tests read.

Usage: png_metadata_samples.py FOLDER

FOLDER must hold adobe.icc (an RGB profile) and grey.icc (a grey one). Every
file is made here with Pillow, an independent writer, beside the blocks it
was given: exif.tiff (the EXIF block from its byte-order mark on) and
xmp.xml (the XMP packet).
"""
import struct
import sys
import zlib

from PIL import Image, PngImagePlugin

folder = sys.argv[1]


def path(name):
    return f"{folder}/{name}"


def read(name):
    with open(path(name), "rb") as file:
        return file.read()


def noisy_picture(width, height, seed):
    """Every pixel different, so a gamma or a profile applied shows."""
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 37 + y * 11 + seed) % 256, (x * 5 + y * 71 + seed * 3) % 256,
                    (x * y * 13 + seed * 7) % 256) for y in range(height) for x in range(width)])
    return image


def info(*chunks, xmp=None, zip_xmp=False):
    """Text and raw chunks as Pillow writes them: before the image data."""
    result = PngImagePlugin.PngInfo()
    if xmp is not None:
        result.add_itxt("XML:com.adobe.xmp", xmp, zip=zip_xmp)
    for kind, data in chunks:
        result.add(kind, data)
    return result


def chunk(kind, data):
    return (kind, data)


def replace_chunk_data(name, kind, data):
    """Gives the file's first chunk of that kind new data (and its CRC):
    Pillow writes only profiles it was given whole."""
    with open(path(name), "rb") as file:
        stream = file.read()
    at = 8
    while at < len(stream):
        length, found = struct.unpack(">I4s", stream[at:at + 8])
        if found == kind:
            replaced = (struct.pack(">I", len(data)) + kind + data +
                        struct.pack(">I", zlib.crc32(kind + data)))
            stream = stream[:at] + replaced + stream[at + 12 + length:]
            break
        at += 12 + length
    else:
        raise ValueError(f"no {kind} in {name}")
    with open(path(name), "wb") as file:
        file.write(stream)


adobe = read("adobe.icc")
grey_profile = read("grey.icc")

exif = Image.Exif()
exif[0x010F] = "Fernwick Optics"  # Make
exif[0x0110] = "FW-1"  # Model
exif[0x0132] = "2023:05:06 07:08:09"  # DateTime
exif[0x0112] = 1  # Orientation
exif_bytes = exif.tobytes()
assert exif_bytes.startswith(b"Exif\x00\x00")
with open(path("exif.tiff"), "wb") as file:
    file.write(exif_bytes[6:])

xmp = ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>\n'
       '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
       'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
       '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">'
       '<dc:title><rdf:Alt><rdf:li xml:lang="x-default">湖の朝</rdf:li></rdf:Alt></dc:title>'
       '</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end="w"?>')
with open(path("xmp.xml"), "wb") as file:
    file.write(xmp.encode("utf-8"))

gamma = chunk(b"gAMA", struct.pack(">I", 100000))
photo = noisy_picture(13, 7, 1)

# Every block at once, the XMP uncompressed and compressed.
photo.save(path("rgb_all.png"), icc_profile=adobe, exif=exif_bytes, pnginfo=info(xmp=xmp))
photo.save(path("rgb_all_zxmp.png"), icc_profile=adobe, exif=exif_bytes,
           pnginfo=info(xmp=xmp, zip_xmp=True))
# A palette picture and a grey one, each with a profile of its kind.
photo.quantize(40).save(path("palette_profile.png"), icc_profile=adobe, pnginfo=info(gamma))
photo.convert("L").save(path("grey_profile.png"), icc_profile=grey_profile, pnginfo=info(gamma))
# Colour space chunks against gAMA (Pillow writes gAMA after iCCP).
photo.save(path("profile_gamma.png"), icc_profile=adobe, pnginfo=info(gamma))
photo.save(path("srgb_gamma.png"), pnginfo=info(gamma, chunk(b"sRGB", b"\x00")))
photo.save(path("gamma_only.png"), pnginfo=info(gamma))
# Blocks that cannot be used: a grey profile on colour pixels, a profile
# that is not one, deflate data that is damaged, an EXIF block that is not
# one, XMP whose compressed text is damaged.
photo.save(path("grey_profile_on_rgb.png"), icc_profile=grey_profile, pnginfo=info(gamma))
photo.save(path("not_a_profile.png"), icc_profile=b"\x00\x00\x02\x00" + bytes(range(256)) * 3,
           pnginfo=info(gamma))
damaged = zlib.compress(adobe)[:400] + b"\xff" * 16
photo.save(path("damaged_zlib_profile.png"), icc_profile=adobe, pnginfo=info(gamma))
replace_chunk_data("damaged_zlib_profile.png", b"iCCP", b"Adobe RGB\x00\x00" + damaged)
photo.save(path("damaged_exif.png"), exif=b"MM\x00*\x00\x00\x00\x08\xff\xff\x00\x00",
           pnginfo=info(chunk(b"iTXt", b"XML:com.adobe.xmp\x00\x01\x00\x00\x00" + damaged)))
