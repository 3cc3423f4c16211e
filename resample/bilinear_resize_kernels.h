#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The inner loop of bilinearResize, compiled for each SIMD target and chosen
// at run time. Every sum is formed as the plain loop forms it, in double
// precision, operation for operation.
namespace pixmend::bilinear_kernels {

// The part of one cell [i, i + 1] that the covered interval of a destination
// pixel takes: its width and the mean position inside the cell (0 at i, 1 at
// i + 1), with the pixel indices at its two ends (edge pixels repeated).
struct CellSpan {
  int upperOrLeft;
  int lowerOrRight;
  double width;
  double mean;
};

// The cells of every destination index of one axis, in order: list d is
// cells[first[d] .. first[d + 1]).
struct AxisCells {
  std::vector<int> first;
  std::vector<CellSpan> cells;
};

// The columns of a destination row in groups of one per lane. A group whose
// cells all lie inside the source (no repeated edge pixel) is summed in the
// lanes: step k of group g has, per lane, the byte offset of its cell, 3 * ix
// - 2 for 3-byte pixels (so that an 8-byte read ends with the cell's two
// pixels) and 4 * ix for 4-byte ones (the read is the two pixels), its width
// and its mean; a lane with fewer cells pads with width 0, which adds an
// exact 0. The other groups are summed pixel by pixel.
struct ColumnGroups {
  std::size_t lanes = 0;
  std::vector<int> firstStep;  // per group, and one past the last
  std::vector<std::uint8_t> vectorised;
  std::vector<std::int64_t> offset;
  std::vector<double> width;
  std::vector<double> mean;
  int maxSteps = 0;
};

struct Job {
  const std::uint8_t* sourceTop;  // row 0; row y is sourceTop - y * sourceStride
  std::ptrdiff_t sourceStride;
  std::uint8_t* top;  // destination row 0
  std::ptrdiff_t stride;
  int width;     // destination width
  int channels;  // 3 (blue, green, red) or 4 (and straight alpha, colour premultiplied as read)
  double area;
  const AxisCells* columns;
  const AxisCells* rows;
  const ColumnGroups* groups;
};

// Lanes of a double vector on the chosen target.
std::size_t lanes();

// Destination row y. keptRows has room for lanes() values per step of the
// longest group, aligned for the widest vector; it is the caller's per
// thread.
void resizeRow(const Job& job, int y, std::int64_t* keptRows);

// out[i] = a[i] * b[i] + c[i], rounded twice as the kernel rounds it; a test
// uses it to check that no multiply-add is fused.
void multiplyThenAdd(const double* a, const double* b, const double* c, double* out,
                     std::size_t count);

}  // namespace pixmend::bilinear_kernels
