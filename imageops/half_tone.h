#pragma once

#include <array>

#include "imageops/dib_image.h"

namespace pixmend {

// The fixed palette of the reduction for small screens: entry 35r + 5g + b is
// red level r (6 levels), green level g (7), blue level b (5); entries 210 to
// 214 are five extra colours the reduction never produces.
const std::array<RgbQuad, 215>& halfTonePalette();

// Reduces image to 8 bits with halfTonePalette and the serpentine error
// feedback; 24-bit and indexed sources alike.
void ConvertToHalfTone(DibImage& image);

}  // namespace pixmend
