#!/usr/bin/python3
"""Writes colour-tagged photos with camera metadata, made by independent tools.

Usage: tagged_samples.py CHART.png FOLDER NAME=PROFILE.icc...

For each NAME=PROFILE, the sRGB chart is converted into the profile's colour
space with Pillow's colour engine and written as FOLDER/NAME-jpeg.jpg
(quality 95), FOLDER/NAME-png.png and FOLDER/NAME-webp.webp (lossless), each
with the profile embedded, and beside each FOLDER/NAME-<type>-truth.png: the
colours that file means, read through its profile into sRGB by Pillow. FOLDER/camera.jpg, camera.png and camera.webp are the chart in
sRGB (untagged) with the EXIF and XMP a phone writes, added by exiftool:
date taken, camera, exposure, a location, Orientation 6, an EXIF thumbnail
and an XMP title and location.
"""
import io
import subprocess
import sys

from PIL import Image, ImageCms

chart_path, folder, *pairs = sys.argv[1:]
chart = Image.open(chart_path).convert("RGB")
srgb = ImageCms.createProfile("sRGB")

for pair in pairs:
    name, profile_path = pair.split("=", 1)
    with open(profile_path, "rb") as f:
        profile_bytes = f.read()
    target = ImageCms.ImageCmsProfile(io.BytesIO(profile_bytes))
    tagged = ImageCms.profileToProfile(chart, srgb, target,
                                       renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC,
                                       outputMode="RGB")
    tagged.save(f"{folder}/{name}-jpeg.jpg", quality=95, subsampling=0,
                icc_profile=profile_bytes)
    tagged.save(f"{folder}/{name}-png.png", icc_profile=profile_bytes)
    tagged.save(f"{folder}/{name}-webp.webp", lossless=True, icc_profile=profile_bytes)
    for kind, extension in (("jpeg", "jpg"), ("png", "png"), ("webp", "webp")):
        with Image.open(f"{folder}/{name}-{kind}.{extension}") as written:
            embedded = ImageCms.ImageCmsProfile(io.BytesIO(written.info["icc_profile"]))
            truth = ImageCms.profileToProfile(
                written.convert("RGB"), embedded, srgb,
                renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC, outputMode="RGB")
        truth.save(f"{folder}/{name}-{kind}-truth.png")

thumbnail = f"{folder}/thumbnail.jpg"
chart.resize((32, 24)).save(thumbnail, quality=80)
for extension in ("jpg", "png", "webp"):
    path = f"{folder}/camera.{extension}"
    if extension == "jpg":
        chart.save(path, quality=95)
    elif extension == "png":
        chart.save(path)
    else:
        chart.save(path, lossless=True)
    tags = [
        "-EXIF:DateTimeOriginal=2026:07:14 09:30:05",
        "-EXIF:Make=Fernwick", "-EXIF:Model=FW-1",
        "-EXIF:ExposureTime=0.004", "-EXIF:FNumber=2.8", "-EXIF:ISO=200",
        "-EXIF:Orientation#=6",
        "-EXIF:ExifImageWidth=4000", "-EXIF:ExifImageHeight=3000",
        "-EXIF:GPSLatitude=35.6586", "-EXIF:GPSLatitudeRef=N",
        "-EXIF:GPSLongitude=139.7454", "-EXIF:GPSLongitudeRef=E",
        "-XMP-dc:Title=Tower at dawn",
        "-XMP-exif:GPSLatitude=35.6586 N", "-XMP-exif:GPSLongitude=139.7454 E",
        "-XMP-tiff:Orientation#=6",
    ]
    if extension == "jpg":
        tags.append(f"-EXIF:ThumbnailImage<={thumbnail}")
    subprocess.run(["exiftool", "-q", "-overwrite_original", *tags, path], check=True)
