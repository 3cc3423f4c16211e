#pragma once

#include "core/bitmap.h"

namespace pixmend {

// Black, then white: the palette of a two-colour bitmap made from one
// without a palette of its own.
const Palette& blackWhitePalette();

// The 16 standard colours of the display, in the usual order.
const Palette& standardPalette16();

// The 256-colour halftone palette: a 6 x 6 x 6 colour cube (entry
// 36 r + 6 g + b with levels 0, 51, ..., 255) followed by 40 grey steps that
// the cube does not have.
const Palette& halftonePalette();

}  // namespace pixmend
