#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"

namespace pixmend {

inline constexpr const char* kInvalidTiffMessage = "TIFF イメージが不正です";
inline constexpr const char* kUnsupportedTiffMessage = "この TIFF イメージには対応していません";

// Decodes the first page of a TIFF stream with libtiff, from strips or tiles,
// into the layout that keeps its data:
// - grey (1 bit: Format1Bit with black and white; 2 to 16 bits: Format8Bit
//   with a grey palette of 2^bits entries, 16-bit samples cut to their high
//   byte), white-is-zero files with the palette reversed;
// - palette (1 bit: Format1Bit, 2 and 4 bits: Format4Bit, 8 bits:
//   Format8Bit) with the file's colour map;
// - RGB of 8 or 16 bits and CMYK of 8 bits as Format24Bit.
// Extra samples (alpha) are dropped. Any other kind libtiff can turn into
// colour (YCbCr, Lab, 16-bit palette, separate planes) is read through its
// RGBA interface as Format24Bit. A size above the pixel limit fails with
// OutOfMemoryError before anything is decoded; a damaged file with Error
// (kInvalidTiffMessage and libtiff's first complaint); a kind libtiff cannot
// read with UnsupportedImageError (kUnsupportedTiffMessage). libtiff prints
// nothing. With autoOrient the picture is turned upright as the file's
// Orientation tag says, the same eight moves as a JPEG's EXIF orientation,
// whichever way it was decoded; without it the rows stay as stored.
// The result carries the file's colour profile when it describes the pixels
// (grey for black-is-zero grey, RGB for colour and palette files) and its
// XMLPacket tag as XMP; a damaged profile is left out without a word. CMYK
// samples decoded directly go through a CMYK profile to sRGB (then no
// profile is kept); CMYK read through the RGBA interface drops it.
Bitmap readTiffData(std::span<const std::uint8_t> data, bool autoOrient = true);

// Reads a TIFF file as readTiffData.
Bitmap readTiffFile(const std::string& path, bool autoOrient = true);

}  // namespace pixmend
