#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bitmap.h"

namespace pixmend {

inline constexpr int kDefaultJpegQuality = 75;

// Compresses bitmap into a JFIF stream in memory: YCbCr with 2x2 chroma
// subsampling and libjpeg's standard tables at jpegQuality (1 to 100),
// baseline or, with progressiveEncoding, libjpeg's standard progression. An
// empty bitmap gives no bytes. libjpeg failures (a side above 65500 pixels)
// raise JpegError. The bitmap's metadata is embedded as it is: EXIF and XMP
// in APP1 segments (each left out when it does not fit one), an RGB colour
// profile in APP2 segments; pixels in a grey profile are written converted
// to sRGB, untagged. Without metadata the stream is plain JFIF.
std::vector<std::uint8_t> compressJpeg(const Bitmap& bitmap, int jpegQuality,
                                       bool progressiveEncoding);

// Writes compressJpeg's stream to path, replacing any file there.
void writeJpegFile(const Bitmap& bitmap, const std::string& path, int jpegQuality,
                   bool progressiveEncoding);

}  // namespace pixmend
