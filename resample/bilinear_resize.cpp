#include "resample/bilinear_resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/error.h"
#include "core/out_of_memory.h"
#include "core/thread_pool.h"
#include "hwy/aligned_allocator.h"
#include "resample/bilinear_resize_kernels.h"
#include "resample/premultiplied_alpha.h"

namespace pixmend {

namespace {

using bilinear_kernels::AxisCells;
using bilinear_kernels::CellSpan;
using bilinear_kernels::ColumnGroups;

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

ColumnGroups columnGroups(const AxisCells& columns, std::size_t lanes, int channels) {
  ColumnGroups groups;
  groups.lanes = lanes;
  const std::size_t width = columns.first.size() - 1;
  const std::size_t count = (width + lanes - 1) / lanes;
  groups.firstStep.push_back(0);
  for (std::size_t g = 0; g < count; ++g) {
    const std::size_t x0 = g * lanes;
    const std::size_t x1 = std::min(width, x0 + lanes);
    bool inside = true;
    int steps = 0;
    for (std::size_t x = x0; x < x1; ++x) {
      steps = std::max(steps, columns.first[x + 1] - columns.first[x]);
      for (int c = columns.first[x]; c < columns.first[x + 1]; ++c) {
        const CellSpan& cell = columns.cells[static_cast<std::size_t>(c)];
        inside = inside && cell.upperOrLeft >= 1 && cell.lowerOrRight == cell.upperOrLeft + 1;
      }
    }
    groups.vectorised.push_back(inside ? 1 : 0);
    if (!inside) {
      groups.firstStep.push_back(groups.firstStep.back());
      continue;
    }
    for (int step = 0; step < steps; ++step) {
      for (std::size_t lane = 0; lane < lanes; ++lane) {
        // Lanes past the last column and steps past a column's last cell
        // repeat a real cell with width 0.
        const std::size_t x = std::min(x0 + lane, x1 - 1);
        const int last = columns.first[x + 1] - 1;
        const int c = std::min(columns.first[x] + step, last);
        const CellSpan& cell = columns.cells[static_cast<std::size_t>(c)];
        const bool real = x0 + lane < x1 && columns.first[x] + step <= last;
        const std::int64_t left = channels * static_cast<std::int64_t>(cell.upperOrLeft);
        groups.offset.push_back(channels == 3 ? left - 2 : left);
        groups.width.push_back(real ? cell.width : 0.0);
        groups.mean.push_back(real ? cell.mean : 0.0);
      }
    }
    groups.firstStep.push_back(groups.firstStep.back() + steps);
    groups.maxSteps = std::max(groups.maxSteps, steps);
  }
  return groups;
}

// The level the average makes of alpha 255 at destination pixel (x, y): the
// surface over a constant 255 is 255 throughout, so only the weights count,
// summed in the order the kernels sum.
std::uint8_t opaqueLevel(const AxisCells& columns, const AxisCells& rows, int x, int y,
                         double area) {
  double sum = 0.0;
  for (int r = rows.first[static_cast<std::size_t>(y)];
       r < rows.first[static_cast<std::size_t>(y) + 1]; ++r) {
    const double wy = rows.cells[static_cast<std::size_t>(r)].width;
    for (int c = columns.first[static_cast<std::size_t>(x)];
         c < columns.first[static_cast<std::size_t>(x) + 1]; ++c) {
      sum += columns.cells[static_cast<std::size_t>(c)].width * wy * 255.0;
    }
  }
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(sum / area), 0.0, 255.0));
}

// The width an axis' cells of one destination index cover.
std::vector<double> coveredWidths(const AxisCells& axis) {
  std::vector<double> widths;
  for (std::size_t d = 0; d + 1 < axis.first.size(); ++d) {
    double width = 0.0;
    for (int c = axis.first[d]; c < axis.first[d + 1]; ++c)
      width += axis.cells[static_cast<std::size_t>(c)].width;
    widths.push_back(width);
  }
  return widths;
}

// The opaque levels of a destination row. The sum over the cells of a pixel
// is the product of its column's and its row's covered widths but for
// rounding: each of the n terms and sums adds at most 2^-53 of the level,
// 255 at most. Where the product is further than 1000 times that from a
// half, it rounds as the sum does; only a pixel nearer is summed. The
// product is formed as columnLevels[x] (255 * column width / area, made once)
// times the row's width: a few units in the last place, well inside that.
void opaqueLevelsOfRow(const AxisCells& columns, const AxisCells& rows,
                       const std::vector<double>& columnLevels, double rowWidth, int y, double area,
                       std::uint8_t* out) {
  const int rowCells =
      rows.first[static_cast<std::size_t>(y) + 1] - rows.first[static_cast<std::size_t>(y)];
  for (std::size_t x = 0; x < columnLevels.size(); ++x) {
    const int columnCells = columns.first[x + 1] - columns.first[x];
    const double terms = static_cast<double>(rowCells + 1) * (columnCells + 1) + 8.0;
    const double tolerance = 1000.0 * terms * 255.0 * 0x1p-53;
    const double level = columnLevels[x] * rowWidth;
    if (std::abs(level - std::floor(level) - 0.5) > tolerance) {
      out[x] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(level), 0.0, 255.0));
    } else {
      out[x] = opaqueLevel(columns, rows, static_cast<int>(x), y, area);
    }
  }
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

  const bool alpha = carriesAlpha(source);
  const PixelFormat format = alpha ? PixelFormat::Format32BitAlpha : PixelFormat::Format24Bit;
  const int channels = alpha ? 4 : 3;

  Bitmap result;
  result.setPixelFormat(format);
  result.setSize(width, height);
  result.setMetadata(source.metadata());
  Bitmap copy = source;
  copy.setPixelFormat(format);
  ThreadPool& pool = ThreadPool::shared();
  // With alpha the kernels premultiply colour as they read it, and each
  // destination row is divided back once it is done.

  const AxisCells columns =
      withOutOfMemoryError([&] { return axisCells(sourceWidth, width, scaleX); });
  const AxisCells rows =
      withOutOfMemoryError([&] { return axisCells(sourceHeight, height, scaleY); });
  const ColumnGroups groups = withOutOfMemoryError(
      [&] { return columnGroups(columns, bilinear_kernels::lanes(), channels); });
  const Bitmap& in = copy;
  const bilinear_kernels::Job job{in.row(0), in.stride(), result.row(0), result.stride(), width,
                                  channels,  area,        &columns,      &rows,           &groups};
  std::vector<hwy::AlignedFreeUniquePtr<std::int64_t[]>> kept;
  std::vector<std::vector<std::uint8_t>> opaque;
  std::vector<double> columnLevels =
      alpha ? withOutOfMemoryError([&] { return coveredWidths(columns); }) : std::vector<double>{};
  for (double& level : columnLevels) level = 255.0 * level / area;
  const std::vector<double> rowWidths =
      alpha ? withOutOfMemoryError([&] { return coveredWidths(rows); }) : std::vector<double>{};
  withOutOfMemoryError([&] {
    for (int t = 0; t < pool.threadCount(); ++t) {
      opaque.emplace_back(alpha ? static_cast<std::size_t>(width) : 0);
      kept.push_back(hwy::AllocateAligned<std::int64_t>(
          std::max<std::size_t>(1, groups.lanes * static_cast<std::size_t>(groups.maxSteps))));
      if (!kept.back()) throw OutOfMemoryError();
    }
  });
  pool.run(height, [&](int y, int thread) {
    bilinear_kernels::resizeRow(job, y, kept[static_cast<std::size_t>(thread)].get());
    if (alpha) {
      std::uint8_t* levels = opaque[static_cast<std::size_t>(thread)].data();
      opaqueLevelsOfRow(columns, rows, columnLevels, rowWidths[static_cast<std::size_t>(y)], y,
                        area, levels);
      unpremultiplyRow(job.top - static_cast<std::ptrdiff_t>(y) * job.stride, width, levels);
    }
  });
  return result;
}

}  // namespace pixmend
