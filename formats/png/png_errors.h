#pragma once

#include <string>

#include "core/error.h"

namespace pixmend {

// One error class per way a PNG stream can fail; each carries its fixed text.
#define PIXMEND_PNG_ERROR(Name) \
  class Name : public Error {   \
   public:                      \
    Name();                     \
  }

PIXMEND_PNG_ERROR(EPNGInvalidFileHeader);
PIXMEND_PNG_ERROR(EPngUnexpectedEnd);
PIXMEND_PNG_ERROR(EPNGIHDRNotFirst);
PIXMEND_PNG_ERROR(EPNGUnknownCriticalChunk);
PIXMEND_PNG_ERROR(EPngInvalidCRC);
PIXMEND_PNG_ERROR(EPNGNoImageData);
PIXMEND_PNG_ERROR(EPngInvalidIHDR);
PIXMEND_PNG_ERROR(EPNGSizeExceeds);
PIXMEND_PNG_ERROR(EPNGUnknownCompression);
PIXMEND_PNG_ERROR(EPNGUnknownInterlace);
PIXMEND_PNG_ERROR(EPNGInvalidPalette);
PIXMEND_PNG_ERROR(EPNGMissingMultipleIDAT);
PIXMEND_PNG_ERROR(EPngError);

#undef PIXMEND_PNG_ERROR

// Inflating the image data failed; the message names the zlib result.
class EPNGZLIBError : public Error {
 public:
  explicit EPNGZLIBError(int zlibResult);
};

// The text for a zlib result code as the error message ends with it.
std::string zlibResultText(int zlibResult);

}  // namespace pixmend
