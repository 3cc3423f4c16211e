#pragma once

#include "core/bitmap.h"
#include "formats/png/png_stream.h"

namespace pixmend {

// Writes an animated picture as an animated PNG: acTL with the frame count
// and the loop count, the first frame as the default image (IDAT) and every
// later frame as fdAT data, each behind its fcTL with its delay in
// thousandths of a second. All frames share one layout: 8-bit RGB when every
// frame is opaque, else 8-bit RGBA. A later frame is written as the smallest
// rectangle in which it differs from the frame before, replacing it (blend
// SOURCE, dispose NONE). The first frame's ICC profile, EXIF and XMP are
// embedded as in a still; frames in a profile PNG cannot carry are written in
// sRGB. Frames of another size than the first are refused with EPngError.
void writeApngStream(const Bitmap& picture, PngOutputStream& stream);

}  // namespace pixmend
