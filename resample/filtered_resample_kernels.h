#pragma once

#include <cstddef>
#include <cstdint>

#include "resample/tap_list.h"

// The inner loops of filteredResample, compiled for each SIMD target and
// chosen at run time. Every sum is formed as the plain loop forms it: the
// products and the additions rounded to float one by one, taps in list order.
namespace pixmend::resample_kernels {

// Rows the horizontal pass takes at once (one per float lane).
std::size_t blockRows();

// Destination columns [begin, end) whose taps read only the source columns
// [low, high]: the horizontal pass takes them together, so that the part of
// the source rows it works on stays in the cache.
struct ColumnChunk {
  int begin;
  int end;
  int low;
  int high;
};

// Resamples blockRows() source rows horizontally, chunk by chunk. Pixels
// have channels bytes: 3 (blue, green, red) or 4 (and straight alpha: the
// colour is premultiplied as it is read, see premultipliedLevel, and the
// result is premultiplied). Lanes past rowCount repeat a valid row and are not written. scratch
// holds channels * blockRows() floats for every source column of the widest
// chunk, aligned for the widest vector.
void horizontalBlock(const std::uint8_t* const* sourceRows, int rowCount, const ColumnChunk* chunks,
                     int chunkCount, const AxisTaps& taps, int channels,
                     std::uint8_t* const* outRows, float* scratch);

// One destination row of the vertical pass: tap k reads the row at
// base + taps[k].index * stride; bytes is channels * destination width.
void verticalRow(const std::uint8_t* base, std::ptrdiff_t stride, const Tap* taps, int count,
                 std::uint8_t* out, std::size_t bytes);

// verticalRow over premultiplied blue, green, red, alpha pixels that writes
// straight colour (see straightLevel); opaqueLevels has a byte for every
// byte of the row: the pixel's opaque level, four times over.
void verticalRowWithAlpha(const std::uint8_t* base, std::ptrdiff_t stride, const Tap* taps,
                          int count, const std::uint8_t* opaqueLevels, std::uint8_t* out,
                          std::size_t bytes);

// out[i] = a[i] * b[i] + c[i], rounded twice as the kernels round it; a test
// uses it to check that no multiply-add is fused.
void multiplyThenAdd(const float* a, const float* b, const float* c, float* out, std::size_t count);

}  // namespace pixmend::resample_kernels
