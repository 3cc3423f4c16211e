#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"

namespace pixmend {

// Reads a PNG file into a Bitmap: palette and grey images of 1, 4 or 8 bits
// keep their own palette and indices (a palette's tRNS as its entries'
// alpha), the others become Format24Bit; grey or colour with an alpha channel
// becomes Format32BitAlpha unless every pixel is opaque. The
// bitmap carries the file's ICC profile, EXIF and XMP (a damaged one is left
// out). Raises the PNG errors, or an Error when the file cannot be opened.
Bitmap readPngFile(const std::string& path);

// The same for PNG bytes in memory.
Bitmap readPngData(std::span<const std::uint8_t> bytes);
// The first frame of the animated PNG at path, decoded alone (see
// firstPngFrameOf); an empty picture for a still.
Bitmap readFirstPngFrame(const std::string& path);

}  // namespace pixmend
