#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bitmap.h"

namespace pixmend {

// WebP pictures are at most this wide and high.
inline constexpr int kWebpMaxExtent = 16383;

// Encodes bitmap (any layout, taken by its colours) as a still WebP picture
// with libwebp: lossy at quality 1-100, or lossless, which keeps every pixel
// and ignores the quality. A bitmap that is empty or larger than
// kWebpMaxExtent either way fails with Error; so does any failure of libwebp.
// The bitmap's metadata is embedded as it is, in ICCP, EXIF and XMP chunks
// (libwebpmux): an RGB colour profile as it is, pixels in a grey profile
// converted to sRGB and written untagged. Without metadata the file is the
// encoder's plain output. An animated bitmap is written as an animation
// (libwebp's animation encoder) with every frame's delay and the loop count,
// lossless frames keeping even the colours under clear pixels; frames that do
// not differ from the one before are joined into it, their delays added.
std::vector<std::uint8_t> webpFileData(const Bitmap& bitmap, int quality, bool lossless);

// Writes webpFileData to path, replacing any file there.
void writeWebpFile(const Bitmap& bitmap, const std::string& path, int quality, bool lossless);

}  // namespace pixmend
