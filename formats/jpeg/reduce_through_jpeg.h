#pragma once

#include "core/bitmap.h"

namespace pixmend {

// Compresses bitmap at quality 100 (baseline, in memory) and decodes it again
// through libjpeg's two-pass colour quantizer: a Format8Bit bitmap of the
// same size with at most 236 palette entries. libjpeg failures raise
// JpegError, a size above 65500 pixels among them.
Bitmap reduceThroughJpeg(const Bitmap& bitmap);

}  // namespace pixmend
