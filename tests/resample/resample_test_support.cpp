/*
 * Builds pictures for the resampling tests and flattens bitmaps into plain vectors that can be
 * compared whole. The random makers draw their bytes from a seed, so a failing case can be
 * repeated.
 */
#include "resample/resample_test_support.h"

#include <cstring>

#include "support/test_support.h"

namespace pixmend::test {

Bitmap greyBitmap(int width, int height, const std::vector<int>& levels) {
  std::vector<std::uint32_t> pixels;
  for (int level : levels) {
    const auto v = static_cast<std::uint32_t>(level);
    // Each level must lie in 0 to 255, or its upper bits would spill into the next channel.
    pixels.push_back(v | v << 8 | v << 16);
  }
  return makeBitmap(PixelFormat::Format24Bit, width, height, pixels);
}

std::vector<int> blueLevels(const Bitmap& bitmap) {
  std::vector<int> levels;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x)
      levels.push_back(static_cast<int>((bitmap.pixel(x, y) >> 16) & 0xFF));
  }
  return levels;
}

Bitmap randomBitmap(int width, int height, std::uint32_t seed) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
  bitmap.setSize(width, height);
  const auto rowBytes = static_cast<std::size_t>(width) * 3;
  const std::vector<std::uint8_t> bytes =
      randomBytes(rowBytes * static_cast<std::size_t>(height), seed);
  for (int y = 0; y < height; ++y) {
    // Rows are copied one at a time because they need not lie end to end in the bitmap.
    std::memcpy(bitmap.row(y), bytes.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
  }
  return bitmap;
}

Bitmap randomRgbaBitmap(int width, int height, std::uint32_t seed) {
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> rgba = randomBytes(4 * count, seed);
  // A second series of bytes decides the runs, leaving the colours independent of them.
  const std::vector<std::uint8_t> runs = randomBytes(count, seed + 7919);
  std::uint8_t kind = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // About one pixel in six starts a new run of one of three kinds.
    if (runs[i] < 43) kind = runs[i] % 3;
    // A byte of 3 starts a transparent run, 4 an opaque one, and 5 leaves the random alpha.
    // Transparent pixels keep their random colour, which shows up in a result if an engine fails
    // to weight by alpha.
    if (kind == 0) rgba[4 * i + 3] = 0;
    if (kind == 1) rgba[4 * i + 3] = 255;
  }
  return makeRgbaBitmap(width, height, rgba);
}

std::vector<std::uint8_t> pixelBytes(const Bitmap& bitmap) {
  std::vector<std::uint8_t> bytes;
  // Whole bytes per pixel are assumed; a format below 8 bits would give rows of no bytes.
  const auto rowBytes = static_cast<std::size_t>(bitmap.width()) *
                        static_cast<std::size_t>(bitmap.bitsPerPixel() / 8);
  for (int y = 0; y < bitmap.height(); ++y) {
    const std::uint8_t* row = bitmap.row(y);
    bytes.insert(bytes.end(), row, row + rowBytes);
  }
  return bytes;
}

}  // namespace pixmend::test
