#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "imageops/dib_image.h"

namespace pixmend {

// The error of one pixel, per component; the feedback keeps it within about
// +-2800, so 16 bits hold it.
struct ComponentErrors {
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
};

// The serpentine error feedback shared by the fixed-palette reduction and the
// monochrome conversion. Rows run from the bottom line of the picture upwards
// (memory row k), left to right when k is even and right to left when odd.
// Each component's value is corrected by 12/32 of the previous pixel's error,
// 12/32 of the error at the same column in the row before and 5/32 of the
// error the row before left at the column just before this one in scan
// order; the quotient truncates toward zero. decide(k, x, r, g, b) gets the
// corrected values, writes the output pixel and returns its error.
template <typename Decide>
void feedErrorsSerpentine(const DibImage& image, Decide&& decide) {
  const int width = image.width();
  // Column x is entry x + 1; entries 0 and width + 1 stay zero.
  std::vector<ComponentErrors> previous(static_cast<std::size_t>(width) + 2);
  std::vector<ComponentErrors> current(static_cast<std::size_t>(width) + 2);
  const bool trueColour = image.bitCount() == 24;
  for (int k = 0; k < image.height(); ++k) {
    // Every column of current is rewritten before this row ends, so a swap
    // serves as the copy into previous.
    std::swap(previous, current);
    ComponentErrors last;
    const std::uint8_t* row = image.memoryRow(k);
    const bool forward = k % 2 == 0;
    for (int n = 0; n < width; ++n) {
      const int x = forward ? n : width - 1 - n;
      const ComponentErrors& above = previous[static_cast<std::size_t>(x) + 1];
      const ComponentErrors& before = previous[static_cast<std::size_t>(forward ? x : x + 2)];
      const Rgb colour =
          trueColour ? Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]} : dibPixel(image, row, x);
      const int red = colour.red - (12 * above.red + 12 * last.red + 5 * before.red) / 32;
      const int green = colour.green - (12 * above.green + 12 * last.green + 5 * before.green) / 32;
      const int blue = colour.blue - (12 * above.blue + 12 * last.blue + 5 * before.blue) / 32;
      last = decide(k, x, red, green, blue);
      current[static_cast<std::size_t>(x) + 1] = last;
    }
  }
}

}  // namespace pixmend
