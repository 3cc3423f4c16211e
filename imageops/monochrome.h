#pragma once

#include "core/bitmap.h"
#include "core/colour.h"
#include "imageops/dib_image.h"

namespace pixmend {

// Converts image to 1 bit (index 0 black, 1 white) with the serpentine error
// feedback: a pixel is white when its corrected red + green + blue reaches
// 384, and each component keeps its own error.
void ConvertToHalfToneBW(DibImage& image);

// The pixel work of the monochrome command: display becomes a Format1Bit
// bitmap with the palette black, white; its metadata stays. Pixels with alpha
// are laid over background first.
void convertToMonochrome(Bitmap& display, ColourValue background = kWhite);

}  // namespace pixmend
