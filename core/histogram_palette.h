#pragma once

#include <cstdint>
#include <vector>

#include "core/colour.h"

namespace pixmend {

// A palette of up to 256 colours chosen for a set of pixels: their colour
// histogram of 32 x 64 x 32 cells (red, green, blue) is split at the mean of
// its widest component, again and again, until each part is one entry, the
// rounded mean colour of its pixels. Every pixel of a cell takes the entry
// of its cell: no search, no dithering.
class HistogramPalette {
 public:
  HistogramPalette();

  // Counts one pixel.
  void add(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::size_t cell = cellOf(red, green, blue);
    ++count_[cell];
    lowSums_[3 * cell] += red & 7u;
    lowSums_[3 * cell + 1] += green & 3u;
    lowSums_[3 * cell + 2] += blue & 7u;
  }

  // Chooses at most maxEntries (1-256) colours for the pixels counted. With
  // 256, every part is split eight times; with fewer, the parts that would
  // go past the number are split once less. No pixels, no colours.
  void build(int maxEntries);

  const std::vector<PaletteEntry>& colours() const { return colours_; }
  // The entry of a counted colour, once built.
  std::uint8_t indexOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    return indexOfCell_[cellOf(red, green, blue)];
  }

 private:
  static std::size_t cellOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::size_t>((red >> 3) * 2048 + (green >> 2) * 32 + (blue >> 3));
  }

  std::vector<std::uint64_t> count_;
  std::vector<std::uint64_t> lowSums_;  // per cell, the sums of the bits it drops
  std::vector<std::uint8_t> indexOfCell_;
  std::vector<PaletteEntry> colours_;
};

}  // namespace pixmend
