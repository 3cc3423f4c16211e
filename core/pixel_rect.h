#pragma once

#include <cstdint>

namespace pixmend {

// A point on the grid between a picture's pixels: (0, 0) is the top-left
// corner of the top-left pixel, (width, height) the bottom-right corner of
// the picture.
struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// A rectangle of a picture's pixels: the left and top pixel and the size,
// with the top row first, as the user sees the picture.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool isEmpty() const { return width <= 0 || height <= 0; }
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  // Whether it lies wholly within a width x height picture; overflow-safe.
  bool within(int pictureWidth, int pictureHeight) const {
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 &&
           std::int64_t{x} + width <= pictureWidth && std::int64_t{y} + height <= pictureHeight;
  }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace pixmend
