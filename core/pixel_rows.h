#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/bitmap.h"

namespace pixmend {

// Everything needed to read the pixels of one row of some layout.
struct RowLayout {
  PixelFormat format = PixelFormat::FormatDevice;
  int bitsPerPixel = kDisplayBitsPerPixel;
  ChannelMasks masks;
  const Palette* palette = nullptr;

  static RowLayout of(const Bitmap& bitmap) {
    return {bitmap.pixelFormat(), bitmap.bitsPerPixel(), bitmap.channelMasks(), &bitmap.palette()};
  }
};

// The palette index of pixel x of a row of an indexed layout of `bits` bits
// a pixel (1, 4 or 8), leftmost in the top bits.
inline unsigned paletteIndexAt(const std::uint8_t* row, int x, int bits) {
  const int bit = x * bits;
  return row[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
}

// Decodes `width` pixels into blue, green, red, 0 quadruples. Palette indices
// past the end of the palette read as black. Alpha is not read: a pixel of
// the alpha layout, or a palette entry with alpha, gives its straight colour.
void decodeRow(const std::uint8_t* source, int width, const RowLayout& layout, std::uint8_t* bgrx);

// Decodes `width` pixels into blue, green, red, alpha quadruples: the alpha
// of the alpha layout's pixels and of palette entries, 255 for every other
// layout (and for indices past the palette, which read as opaque black).
void decodeRowWithAlpha(const std::uint8_t* source, int width, const RowLayout& layout,
                        std::uint8_t* bgra);

// Finds the palette entry nearest to a colour: the least squared distance,
// the lowest index among equals. The halftone palette is searched in constant
// time; other palettes by a scan remembered in a small cache.
class NearestColour {
 public:
  explicit NearestColour(const Palette& palette);
  std::uint8_t indexOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

 private:
  std::uint8_t scan(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

  Palette palette_;
  bool halftone_ = false;
  std::array<std::uint8_t, 766> greyForSum_{};
  mutable std::vector<std::uint64_t> cache_;
};

// Encodes `width` blue, green, red, x quadruples into a row of the layout.
// Indexed layouts need `nearest`; sub-byte layouts write whole bytes, the
// bits past the last pixel 0. The alpha layout takes x as the pixel's alpha;
// the other layouts ignore it (the colour is written as it is, not flattened).
void encodeRow(const std::uint8_t* bgrx, int width, const RowLayout& layout,
               const NearestColour* nearest, std::uint8_t* destination);

// Where one colour mask sits in a pixel word.
struct MaskField {
  int shift = 0;
  int bits = 0;
};
MaskField maskField(std::uint32_t mask);
// The field of a pixel word scaled to 8 bits, rounding to the nearest value;
// 0 for an empty field.
std::uint8_t scaleField(std::uint32_t word, MaskField field);

// Masks are usable when each is one run of set bits within the pixel and no
// two overlap.
bool masksAreValid(const ChannelMasks& masks, int bitsPerPixel);

}  // namespace pixmend
