#pragma once

#include <cstdint>
#include <vector>

#include "core/bitmap.h"

namespace pixmend::test {

// A Format24Bit bitmap whose pixels have the grey levels given, rows top to bottom.
Bitmap greyBitmap(int width, int height, const std::vector<int>& levels);

// The blue byte of every pixel, rows top to bottom.
std::vector<int> blueLevels(const Bitmap& bitmap);

// A Format24Bit bitmap of random bytes, the same for the same seed.
Bitmap randomBitmap(int width, int height, std::uint32_t seed);

// A Format32BitAlpha bitmap of random colour whose alpha comes in runs:
// fully transparent, fully opaque and random, the same for the same seed.
Bitmap randomRgbaBitmap(int width, int height, std::uint32_t seed);

// Every pixel byte of a Format24Bit or Format32BitAlpha bitmap, rows top to
// bottom, no padding.
std::vector<std::uint8_t> pixelBytes(const Bitmap& bitmap);

}  // namespace pixmend::test
