/*
 * Resamples in two passes, columns first into a middle bitmap and then rows, with the weights that
 * tapLists works out once per axis. The middle levels are already rounded to bytes, so swapping
 * the passes would change the result. With alpha the function calls itself on a white picture to
 * learn which level an opaque pixel reaches, and divides the colour back by it.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "reference_resample.h"

namespace pixmend::test {

std::vector<std::vector<RefTap>> tapLists(int sourceExtent, int destinationExtent,
                                          FilterFunction filter, float support) {
  float scale = 0.0f;
  if (sourceExtent == 1) {
    scale = static_cast<float>(destinationExtent) / static_cast<float>(sourceExtent);
  } else if (destinationExtent == 1) {
    scale = 1.0f / static_cast<float>(sourceExtent);
  } else {
    // The first and last pixels of both axes fall on each other: 9 to 5 gives 4 / 8 = 0.5, so
    // destination pixel 4 is centred on source pixel 8.
    scale = static_cast<float>(destinationExtent - 1) / static_cast<float>(sourceExtent - 1);
  }
  std::vector<std::vector<RefTap>> lists(static_cast<std::size_t>(destinationExtent));
  for (int i = 0; i < destinationExtent; ++i) {
    float centre = static_cast<float>(i) / scale;
    if (destinationExtent == 1 && sourceExtent > 1)
      centre = static_cast<float>(sourceExtent - 1) / 2.0f;
    auto& list = lists[static_cast<std::size_t>(i)];
    float r = support;
    float step = 1.0f;
    // When reducing, the filter is stretched over more pixels and its weights shrink to match: at
    // scale 0.5 the reach doubles and each weight is halved. The weights are not normalised to a
    // sum of one.
    if (scale < 1.0f) {
      r = support / scale;
      step = 1.0f / scale;
    }
    const int low = static_cast<int>(std::floor(static_cast<double>(centre) - r));
    const int high = static_cast<int>(std::ceil(static_cast<double>(centre) + r));
    for (int j = low; j <= high; ++j) {
      float weight = 0.0f;
      if (scale < 1.0f) {
        weight = filter((centre - static_cast<float>(j)) / step) / step;
      } else {
        weight = filter(centre - static_cast<float>(j));
      }
      if (weight == 0.0f) continue;
      int n = j;
      // Taps outside are mirrored, on the left around pixel 0 and on the right with the last pixel
      // repeated: of 9 pixels, -1 becomes 1 and 9 becomes 8. The clamp catches tiny sources, where
      // -3 of 2 pixels mirrors to 3 and ends at 1. An index may therefore occur twice in a list.
      if (n < 0) {
        n = -n;
      } else if (n >= sourceExtent) {
        n = 2 * sourceExtent - 1 - n;
      }
      n = std::clamp(n, 0, sourceExtent - 1);
      list.push_back({n, weight});
    }
  }
  return lists;
}

namespace {

std::uint8_t clampRound(float sum) {
  // The limits come before the conversion, since a float outside the byte range has no defined
  // result there.
  if (sum > 255.0f) return 255;
  if (sum < 0.0f) return 0;
  return static_cast<std::uint8_t>(std::nearbyint(sum));
}

}  // namespace

void referenceFilteredResample(Bitmap& source, Bitmap& destination, FilterFunction filter,
                               float support) {
  if (source.width() < 1 || source.height() < 1)
    throw std::invalid_argument("Source bitmap too small");
  const bool alpha = carriesAlpha(source);
  const PixelFormat format = alpha ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit;
  const int channels = alpha ? 4 : 3;
  // The caller's source is converted in place, so pass a copy if its format matters. The
  // destination supplies the size.
  source.setPixelFormat(format);
  destination.setPixelFormat(format);
  const Bitmap input = alpha ? referencePremultiplied(source) : source;
  const int sourceWidth = source.width();
  const int sourceHeight = source.height();
  const int width = destination.width();
  const int height = destination.height();

  Bitmap middle;
  middle.setPixelFormat(format);
  middle.setSize(width, sourceHeight);

  const auto columns = tapLists(sourceWidth, width, filter, support);
  for (int y = 0; y < sourceHeight; ++y) {
    const std::uint8_t* in = input.row(y);
    std::uint8_t* out = middle.row(y);
    for (int x = 0; x < width; ++x) {
      for (int k = 0; k < channels; ++k) {
        float sum = 0.0f;
        for (const RefTap& tap : columns[static_cast<std::size_t>(x)]) {
          sum = sum + tap.weight * static_cast<float>(in[tap.index * channels + k]);
        }
        out[x * channels + k] = clampRound(sum);
      }
    }
  }

  const auto rows = tapLists(sourceHeight, height, filter, support);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      for (int k = 0; k < channels; ++k) {
        float sum = 0.0f;
        for (const RefTap& tap : rows[static_cast<std::size_t>(y)]) {
          sum = sum + tap.weight * static_cast<float>(static_cast<const Bitmap&>(middle).row(
                                       tap.index)[x * channels + k]);
        }
        destination.row(y)[x * channels + k] = clampRound(sum);
      }
    }
  }
  if (alpha) {
    Bitmap white = whiteBitmap(sourceWidth, sourceHeight);
    Bitmap opaque = whiteBitmap(width, height);
    referenceFilteredResample(white, opaque, filter, support);
    referenceUnpremultiply(destination, opaque);
  }
}

}  // namespace pixmend::test
