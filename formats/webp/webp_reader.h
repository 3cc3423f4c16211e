#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"

namespace pixmend {

inline constexpr const char* kInvalidWebpMessage = "WebP イメージが不正です";
inline constexpr const char* kUnsupportedWebpMessage = "この WebP イメージには対応していません";

// Decodes a WebP stream with libwebp: a still picture, or an animation with
// every frame as it shows on the animation's canvas, its delay (from
// libwebp's timestamps) and loop count; the picture is the first frame, and
// the frames together are held to the pixel limit before any is decoded.
// Pixels with alpha keep it in the alpha layout; an opaque picture (every
// frame of an animation opaque) is Format24Bit. It carries the file's ICCP chunk when that is
// an RGB profile, its EXIF chunk (as TIFF bytes, a leading "Exif\0\0" taken
// off) and its XMP chunk; a damaged profile or EXIF block is left out without
// a word. A size above the pixel limit fails with
// OutOfMemoryError before anything is decoded; a damaged stream with Error
// (kInvalidWebpMessage), a feature libwebp cannot decode with
// UnsupportedImageError (kUnsupportedWebpMessage).
Bitmap readWebpData(std::span<const std::uint8_t> data);

// Reads a WebP file as readWebpData.
Bitmap readWebpFile(const std::string& path);
// The first frame of the animated WebP file at path as it shows, for a
// first look while the whole file is read: only that frame is decoded. An
// empty picture for a still.
Bitmap readFirstWebpFrame(const std::string& path);
// The same for a WebP stream in memory.
Bitmap readFirstWebpFrameData(std::span<const std::uint8_t> data);

}  // namespace pixmend
