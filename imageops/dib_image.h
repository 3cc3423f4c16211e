#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/bitmap.h"

namespace pixmend {

// One colour-table entry as a BMP file holds it.
struct RgbQuad {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
  friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

// The working image of the palette reductions and the monochrome conversion:
// an image in the layout of a BMP file's pixel data (bit count 1, 4, 8 or 24,
// a colour table of up to 256 entries, rows bottom-up and padded to 4 bytes).
class DibImage {
 public:
  DibImage() = default;
  // Copies are explicit (assign); a converted image replaces the old by a move.
  DibImage(const DibImage&) = delete;
  DibImage& operator=(const DibImage&) = delete;
  DibImage(DibImage&&) noexcept = default;
  DibImage& operator=(DibImage&&) noexcept = default;

  // Takes a bitmap: 1-, 4- and 8-bit bitmaps keep their bit count, palette
  // and indices; every other layout becomes 24-bit blue, green, red.
  void assign(const Bitmap& bitmap);
  // The image as a Bitmap: Format1Bit, Format4Bit, Format8Bit or Format24Bit
  // by bit count, the palette made of the entries in use.
  Bitmap toBitmap() const;

  int width() const { return width_; }
  int height() const { return height_; }
  int bitCount() const { return bitCount_; }
  int stride() const { return stride_; }

  // Rows in memory order: row 0 is the bottom line of the picture.
  std::uint8_t* memoryRow(int index) {
    return pixels_.data() + static_cast<std::size_t>(index) * stride_;
  }
  const std::uint8_t* memoryRow(int index) const {
    return pixels_.data() + static_cast<std::size_t>(index) * stride_;
  }

  // All 256 entries; those past colorsUsed() are black.
  const std::array<RgbQuad, 256>& colourTable() const { return colourTable_; }
  int colorsUsed() const { return colorsUsed_; }

  // Replaces the image by a blank one of the given geometry and table.
  void reset(int width, int height, int bitCount, std::span<const RgbQuad> colourTable);

 private:
  int width_ = 0;
  int height_ = 0;
  int bitCount_ = 24;
  int stride_ = 0;
  std::array<RgbQuad, 256> colourTable_{};
  int colorsUsed_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// The colour of one pixel of a 1-, 4-, 8- or 24-bit row.
struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};
Rgb dibPixel(const DibImage& image, const std::uint8_t* row, int x);

}  // namespace pixmend
