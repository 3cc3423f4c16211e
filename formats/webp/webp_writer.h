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
std::vector<std::uint8_t> webpFileData(const Bitmap& bitmap, int quality, bool lossless);

// Writes webpFileData to path, replacing any file there.
void writeWebpFile(const Bitmap& bitmap, const std::string& path, int quality, bool lossless);

}  // namespace pixmend
