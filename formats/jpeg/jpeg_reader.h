#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/bitmap.h"
#include "core/orientation.h"
#include "core/reduced_picture.h"

namespace pixmend {

// Decoding produces palette indices through libjpeg's colour quantizer only on
// displays of 8 bits a pixel or fewer; ours are deeper.
inline constexpr bool kJpegQuantizedOutput = kDisplayBitsPerPixel <= 8;

// The number of colours libjpeg's quantizer is asked for.
inline constexpr int kJpegQuantizedColours = 236;

struct JpegHeader {
  int width = 0;
  int height = 0;
  bool greyscale = false;
  bool multipleScans = false;
};

// Reads the header of a JPEG stream; a stream that is not JPEG, or whose
// header is damaged, fails with JpegError.
JpegHeader readJpegHeader(std::span<const std::uint8_t> data);

// Decodes a JPEG stream at its full size: Format24Bit for colour, Format8Bit
// with the quantizer's 236 grey levels for greyscale, Format8Bit with the
// quantizer's palette (at most 236 entries) when quantizedOutput is set.
// CMYK and YCCK streams are converted to colour, through their colour
// profile when they have a CMYK one. The result carries the stream's
// metadata: its colour profile when it describes the pixels (RGB for colour,
// grey for greyscale), its EXIF block and XMP packet; a damaged profile or
// EXIF block is left out without a word. libjpeg failures raise
// JpegError; a picture too large for a Bitmap raises OutOfMemoryError.
// When `orientation` is given, it receives the EXIF orientation of the
// stream's first EXIF segment (Upright when there is none); the pixels are
// returned as stored. A colour picture in one scan of parallelFromRows rows
// or more is decoded in two parts on the thread pool, with the same result.
inline constexpr int kJpegParallelRows = 1024;
Bitmap readJpegData(std::span<const std::uint8_t> data, bool quantizedOutput = kJpegQuantizedOutput,
                    Orientation* orientation = nullptr, int parallelFromRows = kJpegParallelRows);

// Reads a JPEG file as readJpegData with the display's settings; with
// autoOrient the picture is turned upright as its EXIF orientation says.
Bitmap readJpegFile(const std::string& path, bool autoOrient = true);

// Reads a JPEG file as readJpegFile does, decoded at the smallest of a
// half, a quarter and an eighth of its size whose upright extent still
// covers `least` of its full one; the picture is left empty when a half
// does not. For a first look while the whole picture is decoded: the
// scaled transform gives slightly different pixels from a resample of the
// whole. Failures are readJpegData's.
ReducedPicture readReducedJpegFile(const std::string& path, bool autoOrient,
                                   const LeastExtent& least);

}  // namespace pixmend
