/*
 * Builds each fixed palette once, on the first call for it, and hands out a reference to that same
 * object from then on.
 */
#include "core/standard_palettes.h"

namespace pixmend {

const Palette& blackWhitePalette() {
  static const Palette palette{{0, 0, 0}, {255, 255, 255}};
  return palette;
}

const Palette& standardPalette16() {
  static const Palette palette{
      {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
  };
  return palette;
}

namespace {

// The order is relied on elsewhere: NearestColour computes cube indices as 36 r + 6 g + b and
// expects the greys from entry 216.
Palette makeHalftonePalette() {
  Palette palette;
  palette.reserve(256);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        palette.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                           static_cast<std::uint8_t>(b * 51)});
  // round(255 (k + 1) / 41) for k = 0..39 never falls on a multiple of 51.
  for (int k = 0; k < 40; ++k) {
    // Doubling both sides rounds in whole numbers: k = 39 gives (20400 + 41) / 82 = 249.
    const auto v = static_cast<std::uint8_t>((255 * (k + 1) * 2 + 41) / 82);
    palette.push_back({v, v, v});
  }
  return palette;
}

}  // namespace

const Palette& halftonePalette() {
  static const Palette palette = makeHalftonePalette();
  return palette;
}

}  // namespace pixmend
