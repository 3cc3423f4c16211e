#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"

namespace pixmend {

// Decodes the primary picture of a HEIF container (HEIC, AVIF) with libheif,
// with the container's own rotation, mirroring and cropping applied. The
// result is Format24Bit; alpha is dropped and deeper samples are cut to 8
// bits. The result carries the picture's colour (heifMetadata) and its Exif
// and XMP items. A size above the pixel limit fails with OutOfMemoryError before
// anything is decoded; every libheif failure with Error "HEIF エラー: " and
// libheif's description (UnsupportedImageError when libheif calls the file
// type or a feature unsupported).
Bitmap readHeifData(std::span<const std::uint8_t> data);

// Reads a HEIF or AVIF file as readHeifData.
Bitmap readHeifFile(const std::string& path);

}  // namespace pixmend
