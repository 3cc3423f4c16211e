#include "resample/bilinear_resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "core/error.h"
#include "resample/thread_pool.h"

namespace pixmend {

namespace {

// The part of one cell [i, i + 1] that the covered interval [low, high]
// takes: its width and the mean position inside the cell (0 at i, 1 at i + 1).
struct CellSpan {
  int upperOrLeft;   // pixel index at i, the edge repeated
  int lowerOrRight;  // pixel index at i + 1, the edge repeated
  double width;
  double mean;
};

// The cells that the covered interval of each destination index meets, in
// order, as list d = cells[first[d] .. first[d + 1]).
struct AxisCells {
  std::vector<int> first;
  std::vector<CellSpan> cells;
};

AxisCells axisCells(int sourceExtent, int destinationExtent, double scale) {
  AxisCells axis;
  axis.first.reserve(static_cast<std::size_t>(destinationExtent) + 1);
  axis.first.push_back(0);
  for (int d = 0; d < destinationExtent; ++d) {
    // The far end stops 0.000001 short of the pixel edge, so an end on a
    // pixel centre takes in no further cell.
    const double low = d * scale - 0.5;
    const double high = (d + 1) * scale - 0.500001;
    const int firstCell = static_cast<int>(std::floor(low));
    const int lastCell = static_cast<int>(std::floor(high));
    for (int i = firstCell; i <= lastCell; ++i) {
      CellSpan span{std::max(i, 0), std::min(i + 1, sourceExtent - 1), 0.0, 0.0};
      if (i > low && i + 1 < high) {
        span.width = 1;
        span.mean = 0.5;
      } else if (i <= low && i + 1 < high) {
        span.width = 1 - (low - i);
        span.mean = ((low - i) + 1) / 2;
      } else if (i > low && i + 1 >= high) {
        span.width = high - i;
        span.mean = (high - i) / 2;
      } else {
        span.width = high - low;
        span.mean = ((high - i) + (low - i)) / 2;
      }
      axis.cells.push_back(span);
    }
    axis.first.push_back(static_cast<int>(axis.cells.size()));
  }
  return axis;
}

}  // namespace

Bitmap bilinearResize(const Bitmap& source, int width, int height) {
  if (source.width() < 1 || source.height() < 1) throw Error(kAssertionFailedMessage);
  if (width == 0 || height == 0) throw Error(kDivisionByZeroMessage);
  if (width < 0 || height < 0) throw Error(kInvalidBitmapMessage);
  const int sourceWidth = source.width();
  const int sourceHeight = source.height();
  const double area = static_cast<double>(sourceWidth) * sourceHeight / width / height;
  const double scaleX = static_cast<double>(sourceWidth) / width;
  const double scaleY = static_cast<double>(sourceHeight) / height;

  Bitmap result;
  result.setPixelFormat(PixelFormat::Format24Bit);
  result.setSize(width, height);
  Bitmap copy = source;
  copy.setPixelFormat(PixelFormat::Format24Bit);

  AxisCells columns;
  AxisCells rows;
  try {
    columns = axisCells(sourceWidth, width, scaleX);
    rows = axisCells(sourceHeight, height, scaleY);
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError();
  }
  const Bitmap& in = copy;
  const std::uint8_t* const sourceTop = in.row(0);
  const std::ptrdiff_t sourceStride = in.stride();
  std::uint8_t* const top = result.row(0);
  const std::ptrdiff_t stride = result.stride();

  ThreadPool::shared().run(height, [&](int y, int) {
    std::uint8_t* out = top - static_cast<std::ptrdiff_t>(y) * stride;
    const CellSpan* const rowBegin = rows.cells.data() + rows.first[static_cast<std::size_t>(y)];
    const CellSpan* const rowEnd = rows.cells.data() + rows.first[static_cast<std::size_t>(y) + 1];
    for (int x = 0; x < width; ++x) {
      const CellSpan* const columnBegin = columns.cells.data() + columns.first[static_cast<std::size_t>(x)];
      const CellSpan* const columnEnd = columns.cells.data() + columns.first[static_cast<std::size_t>(x) + 1];
      double sums[3] = {0.0, 0.0, 0.0};
      for (const CellSpan* cy = rowBegin; cy != rowEnd; ++cy) {
        const std::uint8_t* upper = sourceTop - cy->upperOrLeft * sourceStride;
        const std::uint8_t* lower = sourceTop - cy->lowerOrRight * sourceStride;
        for (const CellSpan* cx = columnBegin; cx != columnEnd; ++cx) {
          const double weight = cx->width * cy->width;
          const double ux = cx->mean;
          const double uy = cy->mean;
          const std::ptrdiff_t left = 3 * static_cast<std::ptrdiff_t>(cx->upperOrLeft);
          const std::ptrdiff_t right = 3 * static_cast<std::ptrdiff_t>(cx->lowerOrRight);
          for (int k = 0; k < 3; ++k) {
            const int a = upper[left + k];
            const int b = upper[right + k];
            const int c = lower[left + k];
            const int d = lower[right + k];
            sums[k] += weight * (a + (b - a) * ux + (c - a) * uy + (d + a - b - c) * ux * uy);
          }
        }
      }
      for (int k = 0; k < 3; ++k) {
        const double value = std::nearbyint(sums[k] / area);
        out[3 * x + k] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
      }
    }
  });
  return result;
}

}  // namespace pixmend
