/*
 * Makes two passes over a 24-bit image: the first counts its colours in a histogram that the
 * palette is built from, the second writes each pixel's palette index.
 */
#include "imageops/adaptive_palette.h"

#include <utility>
#include <vector>

#include "core/histogram_palette.h"

namespace pixmend {

void ConvertTrueColorTo8BitRGBLow(DibImage& image) {
  if (image.bitCount() != 24) return;
  const int width = image.width(), height = image.height();

  HistogramPalette palette;
  for (int k = 0; k < height; ++k) {
    const std::uint8_t* row = image.memoryRow(k);
    for (int x = 0; x < width; ++x) palette.add(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  palette.build(256);

  std::vector<RgbQuad> table;
  for (const PaletteEntry& entry : palette.colours())
    table.push_back({entry.blue, entry.green, entry.red, 0});
  // Kept apart from image because the second pass still reads the 24-bit rows; a throw before the
  // final move leaves image unchanged.
  DibImage result;
  result.reset(width, height, 8, table);
  for (int k = 0; k < height; ++k) {
    const std::uint8_t* row = image.memoryRow(k);
    std::uint8_t* out = result.memoryRow(k);
    for (int x = 0; x < width; ++x)
      out[x] = palette.indexOf(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  image = std::move(result);
}

}  // namespace pixmend
