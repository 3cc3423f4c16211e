#!/usr/bin/python3
"""Writes the files that carry colour profiles, EXIF and XMP for the reader tests.

Usage: metadata_samples.py FOLDER ADOBE_RGB.icc PROPHOTO.icc

FOLDER already holds cmyk.icc and grey.icc, which the tests make with the
colour engine. Pillow writes the pictures with their profile and EXIF block;
the XMP packet and the odd layouts Pillow cannot write (a WebP EXIF chunk
with JPEG's prefix, a CMYK JPEG without Adobe's marker) are put in by hand
here; heif-enc makes the HEIF and AVIF files. Beside the pictures it writes
what a reader must find: camera.exif (TIFF bytes), title.xmp, adobe.icc and
prophoto.icc.
"""
import shutil
import struct
import subprocess
import sys

from PIL import Image

folder, adobe_path, prophoto_path = sys.argv[1:4]


def path(name):
    return f"{folder}/{name}"


def read(name):
    with open(path(name), "rb") as f:
        return f.read()


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


shutil.copyfile(adobe_path, path("adobe.icc"))
shutil.copyfile(prophoto_path, path("prophoto.icc"))
adobe, prophoto = read("adobe.icc"), read("prophoto.icc")
cmyk, grey = read("cmyk.icc"), read("grey.icc")
# A profile whose header promises more bytes than follow, and one that is
# not a profile at all.
cut_profile = adobe[: len(adobe) // 2]
junk_profile = bytes((i * 89 + 7) % 256 for i in range(600))

exif = Image.Exif()
exif[0x010F] = "Fernwick"  # Make
exif[0x0110] = "Lakeside 1"  # Model
exif[0x0132] = "2024:05:01 06:30:00"  # DateTime
exif_app1 = exif.tobytes()  # "Exif\0\0" and the TIFF structure
write("camera.exif", exif_app1[6:])
junk_exif_app1 = b"Exif\0\0MM\0*" + bytes((i * 31 + 3) % 256 for i in range(80))

xmp = ("<?xpacket begin='\ufeff' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
       "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
       "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
       "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
       "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Lake at dawn</rdf:li></rdf:Alt>"
       "</dc:title></rdf:Description></rdf:RDF></x:xmpmeta>\n"
       "<?xpacket end='w'?>").encode()
write("title.xmp", xmp)


def colour_picture(width, height):
    image = Image.new("RGB", (width, height))
    image.putdata([(x * 255 // (width - 1), y * 255 // (height - 1), (x + y) * 4 % 256)
                   for y in range(height) for x in range(width)])
    return image


picture = colour_picture(40, 30)
grey_picture = picture.convert("L")


# --- JPEG ------------------------------------------------------------------

def with_app1(jpeg, payloads):
    """The JPEG with APP1 segments put in after its JFIF header."""
    at = 2
    if jpeg[2:4] == b"\xff\xe0":
        at = 4 + struct.unpack(">H", jpeg[4:6])[0]
    segments = b"".join(b"\xff\xe1" + struct.pack(">H", len(p) + 2) + p for p in payloads)
    return jpeg[:at] + segments + jpeg[at:]


def jpeg(name, image, **options):
    image.save(path(name), quality=95, **options)


XMP_APP1 = b"http://ns.adobe.com/xap/1.0/\0" + xmp
# Extended XMP: a GUID, the full length and the offset, then a part.
EXTENDED_APP1 = (b"http://ns.adobe.com/xmp/extension/\0" + b"0" * 32 + struct.pack(">II", 40, 0) +
                 b"<x:xmpmeta>extended part</x:xmpmeta>")

jpeg("tagged.jpg", picture, icc_profile=adobe, exif=exif_app1)
write("tagged.jpg", with_app1(read("tagged.jpg"), [XMP_APP1]))
jpeg("prophoto.jpg", picture, icc_profile=prophoto)
jpeg("exif_only.jpg", picture, exif=exif_app1)
jpeg("extended_xmp.jpg", picture)
write("extended_xmp.jpg", with_app1(read("extended_xmp.jpg"), [XMP_APP1, EXTENDED_APP1]))
jpeg("cut_profile.jpg", picture, icc_profile=cut_profile, exif=exif_app1)
jpeg("junk_profile.jpg", picture, icc_profile=junk_profile)
write("junk_profile.jpg", with_app1(read("junk_profile.jpg"), [XMP_APP1]))
jpeg("junk_exif.jpg", picture, icc_profile=adobe, exif=junk_exif_app1)
jpeg("grey.jpg", grey_picture, icc_profile=grey)
jpeg("grey_rgb_profile.jpg", grey_picture, icc_profile=adobe)
jpeg("colour_grey_profile.jpg", picture, icc_profile=grey)

# CMYK patches of known inks (0 is no ink), 8 x 8 pixels each.
INKS = [(0, 0, 0, 0), (255, 0, 0, 0), (0, 128, 0, 0), (0, 0, 0, 128), (64, 128, 192, 32),
        (200, 100, 50, 0)]
patches = Image.new("CMYK", (8 * len(INKS), 8))
for i, ink in enumerate(INKS):
    patches.paste(ink, (8 * i, 0, 8 * i + 8, 8))
patches.save(path("cmyk_profile.jpg"), quality=100, icc_profile=cmyk)
patches.save(path("cmyk.jpg"), quality=100)


def without_adobe_marker(jpeg_bytes):
    """The JPEG without its APP14 segment: its samples then read as plain inks."""
    out, at = bytearray(jpeg_bytes[:2]), 2
    while jpeg_bytes[at + 1] != 0xDA:
        length = struct.unpack(">H", jpeg_bytes[at + 2:at + 4])[0]
        if jpeg_bytes[at + 1] != 0xEE:
            out += jpeg_bytes[at:at + 2 + length]
        at += 2 + length
    return bytes(out + jpeg_bytes[at:])


write("cmyk_profile_no_adobe.jpg", without_adobe_marker(read("cmyk_profile.jpg")))


# --- WebP ------------------------------------------------------------------

def webp_chunks(data):
    chunks, at = [], 12
    while at + 8 <= len(data):
        name, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        chunks.append([name, data[at + 8:at + 8 + size]])
        at += 8 + size + (size & 1)
    return chunks


def webp_file(chunks):
    flags = {b"ICCP": 0x20, b"EXIF": 0x08, b"XMP ": 0x04}
    body = b""
    for name, payload in chunks:
        if name == b"VP8X":
            bits = payload[0]
            for other, _ in chunks:
                bits |= flags.get(other, 0)
            payload = bytes([bits]) + payload[1:]
        body += name + struct.pack("<I", len(payload)) + payload + b"\0" * (len(payload) & 1)
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WEBP" + body


picture.save(path("tagged.webp"), lossless=True, icc_profile=adobe, exif=exif_app1)
write("tagged.webp", webp_file(webp_chunks(read("tagged.webp")) + [[b"XMP ", xmp]]))
picture.save(path("prefixed_exif.webp"), lossless=True, exif=exif_app1)
chunks = webp_chunks(read("prefixed_exif.webp"))
for chunk in chunks:
    if chunk[0] == b"EXIF" and not chunk[1].startswith(b"Exif\0\0"):
        chunk[1] = b"Exif\0\0" + chunk[1]
write("prefixed_exif.webp", webp_file(chunks))
picture.save(path("cut_profile.webp"), lossless=True, icc_profile=cut_profile, exif=exif_app1)
picture.save(path("junk_exif.webp"), lossless=True, icc_profile=adobe, exif=junk_exif_app1)
picture.save(path("grey_profile.webp"), lossless=True, icc_profile=grey)


# --- TIFF ------------------------------------------------------------------

picture.save(path("tagged.tif"), icc_profile=adobe, tiffinfo={700: xmp})
picture.save(path("ycbcr.tif"), compression="jpeg", quality=95, icc_profile=adobe)
picture.save(path("cut_profile.tif"), icc_profile=cut_profile, tiffinfo={700: xmp})
grey_picture.save(path("grey.tif"), icc_profile=grey)
grey_picture.save(path("grey_rgb_profile.tif"), icc_profile=adobe)
patches.save(path("cmyk_profile.tif"), icc_profile=cmyk)
patches.save(path("cmyk.tif"))


# --- HEIF and AVIF ---------------------------------------------------------

def heif_enc(name, source, *options):
    subprocess.run(["heif-enc", "-q", "90", *options, "-o", path(name), path(source)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# heif-enc carries a JPEG's profile, EXIF and XMP into the container.
heif_enc("tagged.heic", "tagged.jpg")
heif_enc("tagged.avif", "tagged.jpg")
heif_enc("junk_profile.heic", "junk_profile.jpg")
heif_enc("junk_exif.heic", "junk_exif.jpg")
# heif-enc's defaults: no colour description in HEIC, an unspecified one in AVIF.
picture.save(path("plain.png"))
heif_enc("plain.heic", "plain.png")
heif_enc("plain.avif", "plain.png")
