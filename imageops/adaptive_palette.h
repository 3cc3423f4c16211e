#pragma once

#include "imageops/dib_image.h"

namespace pixmend {

// Reduces a 24-bit image to 8 bits with a palette of up to 256 colours made
// by splitting the image's 32x64x32-cell colour histogram eight times along
// its widest component; each pixel takes the entry of its cell, with no
// dithering. Images that are not 24-bit are left as they are.
void ConvertTrueColorTo8BitRGBLow(DibImage& image);

}  // namespace pixmend
