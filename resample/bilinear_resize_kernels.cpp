// Compiled once per SIMD target through Highway's foreach_target; contraction
// is off for this file, since a fused multiply-add would round once where the
// area average rounds twice.
// foreach_target must come first, right after the name of this file.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "resample/bilinear_resize_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on

#include "resample/bilinear_resize_kernels.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "hwy/highway.h"
#include "resample/premultiplied_alpha.h"

HWY_BEFORE_NAMESPACE();
namespace pixmend::bilinear_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

static_assert(std::endian::native == std::endian::little,
              "the gathers take bytes from the low end");

using DoubleTag = hn::ScalableTag<double>;
constexpr std::size_t kMaxLanes = HWY_MAX_BYTES / sizeof(double);

std::size_t Lanes() { return hn::Lanes(DoubleTag()); }

template <int kChannels>
HWY_INLINE void scalarPixel(const Job& job, int x, int y, std::uint8_t* out) {
  const CellSpan* const rowBegin =
      job.rows->cells.data() + job.rows->first[static_cast<std::size_t>(y)];
  const CellSpan* const rowEnd =
      job.rows->cells.data() + job.rows->first[static_cast<std::size_t>(y) + 1];
  const CellSpan* const columnBegin =
      job.columns->cells.data() + job.columns->first[static_cast<std::size_t>(x)];
  const CellSpan* const columnEnd =
      job.columns->cells.data() + job.columns->first[static_cast<std::size_t>(x) + 1];
  double sums[kChannels] = {};
  for (const CellSpan* cy = rowBegin; cy != rowEnd; ++cy) {
    const std::uint8_t* upper = job.sourceTop - cy->upperOrLeft * job.sourceStride;
    const std::uint8_t* lower = job.sourceTop - cy->lowerOrRight * job.sourceStride;
    for (const CellSpan* cx = columnBegin; cx != columnEnd; ++cx) {
      const double weight = cx->width * cy->width;
      const double ux = cx->mean;
      const double uy = cy->mean;
      const std::ptrdiff_t left = kChannels * static_cast<std::ptrdiff_t>(cx->upperOrLeft);
      const std::ptrdiff_t right = kChannels * static_cast<std::ptrdiff_t>(cx->lowerOrRight);
      for (int k = 0; k < kChannels; ++k) {
        int a = upper[left + k];
        int b = upper[right + k];
        int c = lower[left + k];
        int d = lower[right + k];
        if (kChannels == 4 && k < 3) {
          a = premultipliedLevel(upper[left + k], upper[left + 3]);
          b = premultipliedLevel(upper[right + k], upper[right + 3]);
          c = premultipliedLevel(lower[left + k], lower[left + 3]);
          d = premultipliedLevel(lower[right + k], lower[right + 3]);
        }
        sums[k] += weight * (a + (b - a) * ux + (c - a) * uy + (d + a - b - c) * ux * uy);
      }
    }
  }
  for (int k = 0; k < kChannels; ++k) {
    const double value = std::nearbyint(sums[k] / job.area);
    out[kChannels * x + k] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
  }
}

template <int kShift>
HWY_INLINE hn::Vec<DoubleTag> byteAt(hn::Vec<hn::RebindToSigned<DoubleTag>> v) {
  const DoubleTag dd;
  const hn::RebindToSigned<DoubleTag> di;
  return hn::ConvertTo(dd, hn::And(hn::ShiftRight<kShift>(v), hn::Set(di, 0xFF)));
}

// One colour byte's term: a + (b - a) ux + (c - a) uy + (d + a - b - c) ux uy,
// in the order the plain loop evaluates it.
HWY_INLINE hn::Vec<DoubleTag> surfaceMean(hn::Vec<DoubleTag> a, hn::Vec<DoubleTag> b,
                                          hn::Vec<DoubleTag> c, hn::Vec<DoubleTag> d,
                                          hn::Vec<DoubleTag> ux, hn::Vec<DoubleTag> uy) {
  auto t = hn::Add(a, hn::Mul(hn::Sub(b, a), ux));
  t = hn::Add(t, hn::Mul(hn::Sub(c, a), uy));
  return hn::Add(t, hn::Mul(hn::Mul(hn::Sub(hn::Sub(hn::Add(d, a), b), c), ux), uy));
}

// The byte of channel k of the left (kRight 0) or right pixel in an 8-byte
// read of a cell.
template <int kChannels, int kRight, int k>
HWY_INLINE hn::Vec<DoubleTag> level(hn::Vec<hn::RebindToSigned<DoubleTag>> v) {
  constexpr int kFirst = kChannels == 3 ? 2 : 0;
  return byteAt<8 * (kFirst + kChannels * kRight + k)>(v);
}

// Channel k of a pixel as the average takes it: colour premultiplied by
// alpha when there is alpha. round(c * a / 255): the quotient is never
// within 1/510 of a half, and c times a / 255 (the same for the three
// colours of a pixel) is within a few units in the last place of it, so it
// rounds as the integer formula does.
template <int kChannels, int kRight, int k>
HWY_INLINE hn::Vec<DoubleTag> weightedLevel(hn::Vec<hn::RebindToSigned<DoubleTag>> v) {
  if constexpr (kChannels == 4 && k < 3) {
    const DoubleTag dd;
    return hn::Round(hn::Mul(level<kChannels, kRight, k>(v),
                             hn::Mul(level<kChannels, kRight, 3>(v), hn::Set(dd, 1.0 / 255.0))));
  } else {
    return level<kChannels, kRight, k>(v);
  }
}

template <int kChannels, int k>
HWY_INLINE hn::Vec<DoubleTag> cellTerm(hn::Vec<hn::RebindToSigned<DoubleTag>> top,
                                       hn::Vec<hn::RebindToSigned<DoubleTag>> bottom,
                                       hn::Vec<DoubleTag> ux, hn::Vec<DoubleTag> uy) {
  return surfaceMean(weightedLevel<kChannels, 0, k>(top), weightedLevel<kChannels, 1, k>(top),
                     weightedLevel<kChannels, 0, k>(bottom), weightedLevel<kChannels, 1, k>(bottom),
                     ux, uy);
}

template <int kChannels>
void ResizeRowOf(const Job& job, int y, std::int64_t* keptRows) {
  const DoubleTag dd;
  const hn::RebindToSigned<DoubleTag> di;
  const std::size_t lanes = hn::Lanes(dd);
  const ColumnGroups& groups = *job.groups;
  std::uint8_t* out = job.top - static_cast<std::ptrdiff_t>(y) * job.stride;
  const CellSpan* const rowBegin =
      job.rows->cells.data() + job.rows->first[static_cast<std::size_t>(y)];
  const CellSpan* const rowEnd =
      job.rows->cells.data() + job.rows->first[static_cast<std::size_t>(y) + 1];
  const auto area = hn::Set(dd, job.area);
  HWY_ALIGN std::int64_t levels[kChannels * kMaxLanes] = {};
  const std::size_t groupCount = groups.vectorised.size();
  for (std::size_t g = 0; g < groupCount; ++g) {
    const int x0 = static_cast<int>(g * lanes);
    const int x1 = std::min(job.width, x0 + static_cast<int>(lanes));
    if (!groups.vectorised[g]) {
      for (int x = x0; x < x1; ++x) scalarPixel<kChannels>(job, x, y, out);
      continue;
    }
    auto blue = hn::Zero(dd);
    auto green = hn::Zero(dd);
    auto red = hn::Zero(dd);
    auto alpha = hn::Zero(dd);
    const std::size_t firstStep = static_cast<std::size_t>(groups.firstStep[g]);
    const std::size_t endStep = static_cast<std::size_t>(groups.firstStep[g + 1]);
    for (const CellSpan* cy = rowBegin; cy != rowEnd; ++cy) {
      const auto* upper =
          reinterpret_cast<const std::int64_t*>(job.sourceTop - cy->upperOrLeft * job.sourceStride);
      const auto* lower = reinterpret_cast<const std::int64_t*>(
          job.sourceTop - cy->lowerOrRight * job.sourceStride);
      const auto wy = hn::Set(dd, cy->width);
      const auto uy = hn::Set(dd, cy->mean);
      // The lower row of a cell row is the upper row of the next one: its
      // reads are kept rather than gathered again.
      const bool reuse = cy != rowBegin && (cy - 1)->lowerOrRight == cy->upperOrLeft;
      std::int64_t* kept = keptRows;
      for (std::size_t step = firstStep; step < endStep; ++step, kept += lanes) {
        const std::size_t at = step * lanes;
        const auto offset = hn::LoadU(di, groups.offset.data() + at);
        const auto weight = hn::Mul(hn::LoadU(dd, groups.width.data() + at), wy);
        const auto ux = hn::LoadU(dd, groups.mean.data() + at);
        // Each read holds the left pixel and then the right one (see level).
        const auto top = reuse ? hn::Load(di, kept) : hn::GatherOffset(di, upper, offset);
        const auto bottom = hn::GatherOffset(di, lower, offset);
        hn::Store(bottom, di, kept);
        blue = hn::Add(blue, hn::Mul(weight, cellTerm<kChannels, 0>(top, bottom, ux, uy)));
        green = hn::Add(green, hn::Mul(weight, cellTerm<kChannels, 1>(top, bottom, ux, uy)));
        red = hn::Add(red, hn::Mul(weight, cellTerm<kChannels, 2>(top, bottom, ux, uy)));
        if constexpr (kChannels == 4)
          alpha = hn::Add(alpha, hn::Mul(weight, cellTerm<kChannels, 3>(top, bottom, ux, uy)));
      }
    }
    hn::Store(hn::ConvertTo(di, hn::Round(hn::Div(blue, area))), di, levels);
    hn::Store(hn::ConvertTo(di, hn::Round(hn::Div(green, area))), di, levels + lanes);
    hn::Store(hn::ConvertTo(di, hn::Round(hn::Div(red, area))), di, levels + 2 * lanes);
    if constexpr (kChannels == 4)
      hn::Store(hn::ConvertTo(di, hn::Round(hn::Div(alpha, area))), di, levels + 3 * lanes);
    for (int x = x0; x < x1; ++x) {
      const auto lane = static_cast<std::size_t>(x - x0);
      for (std::size_t k = 0; k < kChannels; ++k) {
        out[kChannels * x + static_cast<int>(k)] =
            static_cast<std::uint8_t>(std::clamp<std::int64_t>(levels[k * lanes + lane], 0, 255));
      }
    }
  }
}

void ResizeRow(const Job& job, int y, std::int64_t* keptRows) {
  if (job.channels == 4) {
    ResizeRowOf<4>(job, y, keptRows);
  } else {
    ResizeRowOf<3>(job, y, keptRows);
  }
}

void MultiplyThenAdd(const double* a, const double* b, const double* c, double* out,
                     std::size_t count) {
  const DoubleTag dd;
  const std::size_t lanes = hn::Lanes(dd);
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    hn::StoreU(hn::Add(hn::LoadU(dd, c + i), hn::Mul(hn::LoadU(dd, a + i), hn::LoadU(dd, b + i))),
               dd, out + i);
  }
  for (; i < count; ++i) out[i] = c[i] + a[i] * b[i];
}

}  // namespace HWY_NAMESPACE
}  // namespace pixmend::bilinear_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace pixmend::bilinear_kernels {

HWY_EXPORT(Lanes);
HWY_EXPORT(ResizeRow);
HWY_EXPORT(MultiplyThenAdd);

void multiplyThenAdd(const double* a, const double* b, const double* c, double* out,
                     std::size_t count) {
  HWY_DYNAMIC_DISPATCH(MultiplyThenAdd)(a, b, c, out, count);
}

std::size_t lanes() { return HWY_DYNAMIC_DISPATCH(Lanes)(); }

void resizeRow(const Job& job, int y, std::int64_t* keptRows) {
  HWY_DYNAMIC_DISPATCH(ResizeRow)(job, y, keptRows);
}

}  // namespace pixmend::bilinear_kernels
#endif
