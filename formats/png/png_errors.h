#pragma once

#include <string>

#include "core/error.h"

namespace pixmend {

// One error class per way a PNG stream can fail; each carries its fixed text.
// Those about a stream the decoder reads but does not take (a size,
// compression, interlace or critical chunk beyond it) are
// UnsupportedImageError; the rest are about a damaged stream.
#define PIXMEND_PNG_ERROR(Name, Base) \
  class Name : public Base {          \
   public:                            \
    Name();                           \
  }

PIXMEND_PNG_ERROR(EPNGInvalidFileHeader, Error);
PIXMEND_PNG_ERROR(EPngUnexpectedEnd, Error);
PIXMEND_PNG_ERROR(EPNGIHDRNotFirst, Error);
PIXMEND_PNG_ERROR(EPNGUnknownCriticalChunk, UnsupportedImageError);
PIXMEND_PNG_ERROR(EPngInvalidCRC, Error);
PIXMEND_PNG_ERROR(EPNGNoImageData, Error);
PIXMEND_PNG_ERROR(EPngInvalidIHDR, Error);
PIXMEND_PNG_ERROR(EPNGSizeExceeds, UnsupportedImageError);
PIXMEND_PNG_ERROR(EPNGUnknownCompression, UnsupportedImageError);
PIXMEND_PNG_ERROR(EPNGUnknownInterlace, UnsupportedImageError);
PIXMEND_PNG_ERROR(EPNGInvalidPalette, Error);
PIXMEND_PNG_ERROR(EPNGMissingMultipleIDAT, Error);
PIXMEND_PNG_ERROR(EPngError, Error);

#undef PIXMEND_PNG_ERROR

// Inflating the image data failed; the message names the zlib result.
class EPNGZLIBError : public Error {
 public:
  explicit EPNGZLIBError(int zlibResult);
};

// The text for a zlib result code as the error message ends with it.
std::string zlibResultText(int zlibResult);

}  // namespace pixmend
