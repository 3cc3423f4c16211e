#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bitmap.h"

namespace pixmend {

// The bytes of a BMP file holding bitmap in its own layout: the 14-byte file
// header followed by the bitmap's packedDib (a 40-byte information header,
// colour masks for 16-bit and masked layouts, the colour table of indexed
// ones, and the rows bottom-up).
std::vector<std::uint8_t> bmpFileData(const Bitmap& bitmap);

// Writes bmpFileData(bitmap) to path, replacing any file there.
void writeBmpFile(const Bitmap& bitmap, const std::string& path);

}  // namespace pixmend
