/*
 * Converts between straight and premultiplied colour in rows of four bytes per pixel with alpha
 * last, and makes the white picture whose resize tells the way back what level full opacity
 * reached.
 */
#include <algorithm>
#include <cmath>

#include "reference_resample.h"

namespace pixmend::test {

Bitmap referencePremultiplied(const Bitmap& straight) {
  Bitmap result;
  result.copyFrom(straight);
  for (int y = 0; y < result.height(); ++y) {
    std::uint8_t* row = result.row(y);
    for (int x = 0; x < result.width(); ++x) {
      const double alpha = row[4 * x + 3];
      for (int k = 0; k < 3; ++k) {
        row[4 * x + k] =
            static_cast<std::uint8_t>(std::floor(row[4 * x + k] * alpha / 255.0 + 0.5));
      }
    }
  }
  return result;
}

void referenceUnpremultiply(Bitmap& premultiplied, const Bitmap& opaqueLevels) {
  for (int y = 0; y < premultiplied.height(); ++y) {
    std::uint8_t* row = premultiplied.row(y);
    for (int x = 0; x < premultiplied.width(); ++x) {
      const double alpha = row[4 * x + 3];
      // The levels are read at three bytes per pixel, so opaqueLevels must be Format24Bit and at
      // least as large as the premultiplied bitmap.
      const double opaque = opaqueLevels.row(y)[3 * x];
      for (int k = 0; k < 3; ++k) {
        // With alpha 127 and opaque 255, a level of 100 gives 200.79 and becomes 201. A level of
        // 130 would give 261, hence the limit.
        const double level =
            alpha == 0 ? 0.0 : std::min(255.0, std::floor(row[4 * x + k] * opaque / alpha + 0.5));
        row[4 * x + k] = static_cast<std::uint8_t>(level);
      }
    }
  }
}

Bitmap whiteBitmap(int width, int height) {
  Bitmap white;
  white.setPixelFormat(PixelFormat::Format24Bit);
  white.setSize(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = white.row(y);
    std::fill(row, row + 3 * width, std::uint8_t{255});
  }
  return white;
}

}  // namespace pixmend::test
