#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/bitmap.h"
#include "core/colour.h"

namespace pixmend {

// The picture a PNG header prepares and its image data fills: indexed
// (1, 4 or 8 bits) or blue, green, red (24 bits), rows bottom-up, with a
// separate alpha plane for the colour types that carry alpha.
struct PngDecodedImage {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  bool indexed = false;
  // The palette of an indexed image: the PLTE entries, or the grey ramp.
  std::array<PaletteEntry, 256> colourTable{};
  // How many colourTable entries the image defines.
  int colourCount = 0;
  // The pixel rows in the layout of bitCount (Format1Bit ... Format24Bit).
  Bitmap pixels;
  // One byte per pixel, image row 0 first; empty without alpha.
  std::unique_ptr<std::uint8_t[]> alphaPlane;
  std::size_t alphaPlaneSize = 0;
};

}  // namespace pixmend
