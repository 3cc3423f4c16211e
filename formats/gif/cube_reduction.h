#pragma once

#include "core/bitmap.h"

namespace pixmend {

// Maps every pixel on its own to the 216-colour cube: each component c
// becomes level (c + 3) div 51 and the index is 36 red + 6 green + blue.
// The result is Format8Bit with a 256-entry palette, the cube then black.
Bitmap reduceToCube(const Bitmap& source);

// The palette of reduceToCube's result.
Palette cubePalette();

}  // namespace pixmend
