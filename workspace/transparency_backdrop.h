#pragma once

#include "core/colour.h"

namespace pixmend {

// What the window draws under the transparent parts of a picture; the values
// are the TransparencyDisplay setting's items.
enum class TransparencyBackdrop : int { Checkerboard = 0, White = 1, Black = 2 };

// The checkerboard's squares, in picture pixels, and its two colours.
inline constexpr int kCheckerSquare = 8;
inline constexpr ColourValue kCheckerLight = 0xFFFFFF;
inline constexpr ColourValue kCheckerDark = 0xCCCCCC;

// The backdrop of a setting's value; one outside the items (-1, none
// chosen) is the checkerboard.
TransparencyBackdrop backdropOf(int transparencyDisplay);

// The colour drawn under the picture's pixel (x, y). The checkerboard is
// fixed to the picture, not to the window: it moves with the picture when
// it is panned, and its light square starts at the top-left pixel.
ColourValue backdropColourAt(TransparencyBackdrop backdrop, int x, int y);

}  // namespace pixmend
