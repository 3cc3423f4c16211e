/*
 * Resizes by area average: each destination pixel is mapped back to a rectangle of the source, the
 * bilinear surface between the source's pixel centres is integrated over it, and the sum is
 * divided by the rectangle's area. The overlap helper splits that integral into cells, one axis at
 * a time. With alpha the sums run on premultiplied colour, which is divided back as the last step.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "reference_resample.h"

namespace pixmend::test {

namespace {

// Width and mean position of the overlap of [low, high] with the cell [i, i + 1].
void overlap(int i, double low, double high, double& w, double& u) {
  if (i > low && i + 1 < high) {
    w = 1;
    u = 0.5;
  } else if (i <= low && i + 1 < high) {
    w = 1 - (low - i);
    u = ((low - i) + 1) / 2;
  } else if (i > low && i + 1 >= high) {
    w = high - i;
    u = (high - i) / 2;
  } else {
    w = high - low;
    u = ((high - i) + (low - i)) / 2;
  }
}

}  // namespace

Bitmap referenceBilinearResize(const Bitmap& source, int width, int height) {
  const int sw = source.width();
  const int sh = source.height();
  if (sw < 1 || sh < 1) throw std::invalid_argument("assertion");
  // The divisions below are floating point and would not throw for a zero extent themselves.
  if (width == 0 || height == 0) throw std::domain_error("division by zero");
  const double area = static_cast<double>(sw) * sh / width / height;
  const double sx = static_cast<double>(sw) / width;
  const double sy = static_cast<double>(sh) / height;
  const bool alpha = carriesAlpha(source);
  const PixelFormat format = alpha ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit;
  const int channels = alpha ? 4 : 3;
  Bitmap result;
  result.setPixelFormat(format);
  result.setSize(width, height);
  Bitmap copy;
  copy.copyFrom(source);
  copy.setPixelFormat(format);
  const Bitmap in = alpha ? referencePremultiplied(copy) : copy;
  std::vector<const std::uint8_t*> sourceRows;
  for (int y = 0; y < sh; ++y) sourceRows.push_back(in.row(y));
  std::vector<std::uint8_t*> resultRows;
  for (int y = 0; y < height; ++y) resultRows.push_back(result.row(y));

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double x0 = x * sx - 0.5;
      // The end stops just short of the next pixel's start, so the widths add up to slightly less
      // than sx. From 4 pixels to 2, x = 0 spans -0.5 to 1.499999: cells -1, 0 and 1 with widths
      // 0.5, 1 and 0.499999.
      const double x1 = (x + 1) * sx - 0.500001;
      const double y0 = y * sy - 0.5;
      const double y1 = (y + 1) * sy - 0.500001;
      double sum[4] = {0, 0, 0, 0};
      for (int iy = static_cast<int>(std::floor(y0)); iy <= static_cast<int>(std::floor(y1));
           ++iy) {
        for (int ix = static_cast<int>(std::floor(x0)); ix <= static_cast<int>(std::floor(x1));
             ++ix) {
          const std::uint8_t* upper = sourceRows[static_cast<std::size_t>(std::max(iy, 0))];
          const std::uint8_t* lower =
              sourceRows[static_cast<std::size_t>(std::min(iy + 1, sh - 1))];
          // Cell -1 gets pixel 0 on both sides and cell sw - 1 the last pixel twice, so the edge
          // levels continue outwards.
          const int left = std::max(ix, 0);
          const int right = std::min(ix + 1, sw - 1);
          double wx = 0;
          double ux = 0;
          double wy = 0;
          double uy = 0;
          overlap(ix, x0, x1, wx, ux);
          overlap(iy, y0, y1, wy, uy);
          for (int k = 0; k < channels; ++k) {
            const int a = upper[left * channels + k];
            const int b = upper[right * channels + k];
            const int c = lower[left * channels + k];
            const int d = lower[right * channels + k];
            // The surface is linear along each axis, so its mean over the overlap is its value at
            // the mean position (ux, uy); times wx * wy that is the integral.
            sum[k] += wx * wy * (a + (b - a) * ux + (c - a) * uy + (d + a - b - c) * ux * uy);
          }
        }
      }
      for (int k = 0; k < channels; ++k) {
        resultRows[static_cast<std::size_t>(y)][x * channels + k] =
            static_cast<std::uint8_t>(std::nearbyint(sum[k] / area));
      }
    }
  }
  if (alpha)
    referenceUnpremultiply(result, referenceBilinearResize(whiteBitmap(sw, sh), width, height));
  return result;
}

}  // namespace pixmend::test
