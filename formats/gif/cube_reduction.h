#pragma once

#include "core/bitmap.h"

namespace pixmend {

// Maps every pixel on its own to the 216-colour cube: each component c
// becomes level (c + 3) div 51 and the index is 36 red + 6 green + blue.
// The result is Format8Bit with a 256-entry palette, the cube then black.
// A picture with alpha keeps its transparency in one entry: pixels with alpha
// below 128 take kCubeClearIndex, which then has alpha 0; the others are
// mapped by their colour as it stands, whatever their alpha.
Bitmap reduceToCube(const Bitmap& source);

// The first entry after the cube.
inline constexpr std::uint8_t kCubeClearIndex = 216;

// The palette of reduceToCube's result.
Palette cubePalette();

}  // namespace pixmend
