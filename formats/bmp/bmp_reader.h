#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"

namespace pixmend {

// Reads the bytes of a BMP file. The file is treated as hostile: every size,
// offset, run and index is checked before it is used, and anything damaged
// ends in an Error with kInvalidBitmapMessage.
//
// Read: the 12-byte core header, the 16- and 64-byte OS/2 headers, and the
// 40-, 52-, 56-, 108- and 124-byte information headers; top-down files;
// 1, 4, 8, 16, 24 and 32 bits; colour masks (compression 3 and 6); RLE8 and
// RLE4 into a FormatDevice bitmap.
Bitmap readBmpData(std::span<const std::uint8_t> file);

// Reads a BMP file as readBmpData; a file that cannot be read raises an Error.
Bitmap readBmpFile(const std::string& path);

}  // namespace pixmend
