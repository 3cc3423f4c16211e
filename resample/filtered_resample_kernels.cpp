// Compiled once per SIMD target through Highway's foreach_target; the build
// turns off contraction for this file, since a fused multiply-add would round
// once where the resampler rounds twice.
// foreach_target must come first, right after the name of this file.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "resample/filtered_resample_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on

#include "resample/filtered_resample_kernels.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "hwy/highway.h"
#include "resample/premultiplied_alpha.h"

HWY_BEFORE_NAMESPACE();
namespace pixmend::resample_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

static_assert(std::endian::native == std::endian::little,
              "the gathers take bytes from the low end");

using FloatTag = hn::ScalableTag<float>;
constexpr std::size_t kMaxLanes = HWY_MAX_BYTES / sizeof(float);

// Clamps to 0..255 and rounds halves to even, like toByte below.
template <class DF>
HWY_INLINE hn::Vec<hn::RebindToSigned<DF>> toBytes(DF df, hn::Vec<DF> sum) {
  const hn::RebindToSigned<DF> di;
  const auto clamped = hn::Min(hn::Max(sum, hn::Zero(df)), hn::Set(df, 255.0f));
  return hn::ConvertTo(di, hn::Round(clamped));
}

HWY_INLINE std::uint8_t toByte(float sum) {
  if (sum > 255.0f) return 255;
  if (sum < 0.0f) return 0;
  return static_cast<std::uint8_t>(std::nearbyint(sum));
}

std::size_t BlockRows() { return hn::Lanes(FloatTag()); }

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
using Bytes16 = hn::Vec<hn::Full128<std::uint8_t>>;

// Turns a 16 x 16 square of bytes: byte j of out[i] is byte i of in[j].
// Each step pairs neighbouring groups and doubles the element: pairs in
// 16-bit elements, then 4 in 32 bits, 8 in 64, 16 in 128.
HWY_INLINE void transpose16(const Bytes16* in, Bytes16* out) {
  const hn::Full128<std::uint8_t> d8;
  const hn::Full128<std::uint16_t> d16;
  const hn::Full128<std::uint32_t> d32;
  const hn::Full128<std::uint64_t> d64;
  Bytes16 pairs[8][2];  // [group][h]: positions 8h .. 8h + 7
  for (int k = 0; k < 8; ++k) {
    pairs[k][0] = hn::InterleaveLower(d8, in[2 * k], in[2 * k + 1]);
    pairs[k][1] = hn::InterleaveUpper(d8, in[2 * k], in[2 * k + 1]);
  }
  Bytes16 quads[4][4];  // [group][q]: positions 4q .. 4q + 3
  for (int m = 0; m < 4; ++m) {
    for (int h = 0; h < 2; ++h) {
      const auto a = hn::BitCast(d16, pairs[2 * m][h]);
      const auto b = hn::BitCast(d16, pairs[2 * m + 1][h]);
      quads[m][2 * h] = hn::BitCast(d8, hn::InterleaveLower(d16, a, b));
      quads[m][2 * h + 1] = hn::BitCast(d8, hn::InterleaveUpper(d16, a, b));
    }
  }
  Bytes16 octets[2][8];  // [group][t]: positions 2t, 2t + 1
  for (int n = 0; n < 2; ++n) {
    for (int q = 0; q < 4; ++q) {
      const auto a = hn::BitCast(d32, quads[2 * n][q]);
      const auto b = hn::BitCast(d32, quads[2 * n + 1][q]);
      octets[n][2 * q] = hn::BitCast(d8, hn::InterleaveLower(d32, a, b));
      octets[n][2 * q + 1] = hn::BitCast(d8, hn::InterleaveUpper(d32, a, b));
    }
  }
  for (int t = 0; t < 8; ++t) {
    const auto a = hn::BitCast(d64, octets[0][t]);
    const auto b = hn::BitCast(d64, octets[1][t]);
    out[2 * t] = hn::BitCast(d8, hn::InterleaveLower(d64, a, b));
    out[2 * t + 1] = hn::BitCast(d8, hn::InterleaveUpper(d64, a, b));
  }
}

// Bytes [at, at + 16) of sixteen rows, stored as sixteen vectors of floats,
// one per byte position, row r in lane r.
HWY_INLINE void transposeSquare(const std::uint8_t* const* rows, std::size_t at, float* out) {
  const hn::Full128<std::uint8_t> d8;
  const FloatTag df;
  const hn::RebindToSigned<FloatTag> di;
  Bytes16 in[16];
  Bytes16 columns[16];
  for (int r = 0; r < 16; ++r) in[r] = hn::LoadU(d8, rows[r] + at);
  transpose16(in, columns);
  for (int p = 0; p < 16; ++p)
    hn::Store(hn::ConvertTo(df, hn::PromoteTo(di, columns[p])), df, out + p * 16);
}

// Collects the result bytes of the chunk, one vector of 16 rows per byte
// position, and writes them to the rows 16 positions at a time.
class RowWriter {
 public:
  RowWriter(std::uint8_t* const* rows, int rowCount, std::size_t at)
      : rows_(rows), rowCount_(rowCount), at_(at) {}

  void add(hn::Vec<hn::RebindToSigned<FloatTag>> levels) {
    pending_[count_++] = hn::DemoteTo(hn::Full128<std::uint8_t>(), levels);
    if (count_ == 16) {
      Bytes16 out[16];
      transpose16(pending_, out);
      for (int r = 0; r < rowCount_; ++r)
        hn::StoreU(out[r], hn::Full128<std::uint8_t>(), rows_[r] + at_);
      at_ += 16;
      count_ = 0;
    }
  }

  void finish() {
    HWY_ALIGN std::uint8_t bytes[16 * 16];
    for (int p = 0; p < count_; ++p)
      hn::Store(pending_[p], hn::Full128<std::uint8_t>(), bytes + 16 * p);
    for (int r = 0; r < rowCount_; ++r) {
      for (int p = 0; p < count_; ++p)
        rows_[r][at_ + static_cast<std::size_t>(p)] = bytes[16 * p + r];
    }
    count_ = 0;
  }

 private:
  std::uint8_t* const* rows_;
  int rowCount_;
  std::size_t at_;
  Bytes16 pending_[16];
  int count_ = 0;
};
#endif

// The rows of the block lie in the lanes: the source columns of a chunk are
// turned into one vector per byte position (transposed through gathers), and
// every destination byte of all rows is then one chain of vector multiplies
// and adds. kChannels is 3 for blue, green, red and 4 with alpha, whose
// colour is premultiplied here.
template <int kChannels>
void HorizontalChunk(const std::uint8_t* const* sourceRows, int rowCount, const ColumnChunk& chunk,
                     const AxisTaps& taps, std::uint8_t* const* outRows, float* scratch) {
  const FloatTag df;
  const hn::RebindToSigned<FloatTag> di;
  const std::size_t lanes = hn::Lanes(df);
  const std::size_t first = kChannels * static_cast<std::size_t>(chunk.low);
  const std::size_t bytes = kChannels * static_cast<std::size_t>(chunk.high - chunk.low + 1);

  const std::uint8_t* base = sourceRows[0];
  for (std::size_t r = 1; r < lanes; ++r) base = std::min(base, sourceRows[r]);
  HWY_ALIGN std::int32_t offsets[kMaxLanes] = {};
  for (std::size_t r = 0; r < lanes; ++r)
    offsets[r] = static_cast<std::int32_t>(sourceRows[r] - base);
  const auto offset = hn::Load(di, offsets);
  const auto low = hn::Set(di, 0xFF);
  base += first;
  std::size_t i = 0;
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
  // Sixteen rows in sixteen lanes: whole 16 x 16 byte squares are turned
  // with interleaves, which costs far less than gathers.
  for (; i + 16 <= bytes; i += 16) transposeSquare(sourceRows, first + i, scratch + i * lanes);
#endif
  for (; i + 4 <= bytes; i += 4) {
    // Four bytes of every row in one gather; all four lie inside the chunk.
    const auto v = hn::GatherOffset(di, reinterpret_cast<const std::int32_t*>(base + i), offset);
    float* out = scratch + i * lanes;
    hn::Store(hn::ConvertTo(df, hn::And(v, low)), df, out);
    hn::Store(hn::ConvertTo(df, hn::And(hn::ShiftRight<8>(v), low)), df, out + lanes);
    hn::Store(hn::ConvertTo(df, hn::And(hn::ShiftRight<16>(v), low)), df, out + 2 * lanes);
    hn::Store(hn::ConvertTo(df, hn::And(hn::ShiftRight<24>(v), low)), df, out + 3 * lanes);
  }
  for (; i < bytes; ++i) {
    for (std::size_t r = 0; r < lanes; ++r) scratch[i * lanes + r] = sourceRows[r][first + i];
  }

  if constexpr (kChannels == 4) {
    // Colour premultiplied by alpha, round(c * a / 255): c * a is exact in a
    // float and the quotient is never within 1/510 of a half, so the float
    // product rounds as the integer formula does.
    const auto scale = hn::Set(df, 1.0f / 255.0f);
    for (std::size_t p = 0; p < bytes; p += 4) {
      float* pixel = scratch + p * lanes;
      const auto opacity = hn::Load(df, pixel + 3 * lanes);
      for (std::size_t k = 0; k < 3; ++k) {
        const auto level = hn::Load(df, pixel + k * lanes);
        hn::Store(hn::Round(hn::Mul(hn::Mul(level, opacity), scale)), df, pixel + k * lanes);
      }
    }
  }

#if !(HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL)
  HWY_ALIGN std::int32_t result[kChannels * kMaxLanes] = {};
#endif
  const std::size_t pixelFloats = kChannels * lanes;
  const Tap* const allTaps = taps.taps().data();
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
  RowWriter writer(outRows, rowCount, kChannels * static_cast<std::size_t>(chunk.begin));
#endif
  for (int x = chunk.begin; x < chunk.end; ++x) {
    auto blue = hn::Zero(df);
    auto green = hn::Zero(df);
    auto red = hn::Zero(df);
    auto alpha = hn::Zero(df);
    const Tap* tap = allTaps + taps.first(x);
    const Tap* const end = allTaps + taps.first(x + 1);
    for (; tap != end; ++tap) {
      const float* in = scratch + static_cast<std::size_t>(tap->index - chunk.low) * pixelFloats;
      const auto weight = hn::Set(df, tap->weight);
      blue = hn::Add(blue, hn::Mul(weight, hn::Load(df, in)));
      green = hn::Add(green, hn::Mul(weight, hn::Load(df, in + lanes)));
      red = hn::Add(red, hn::Mul(weight, hn::Load(df, in + 2 * lanes)));
      if constexpr (kChannels == 4)
        alpha = hn::Add(alpha, hn::Mul(weight, hn::Load(df, in + 3 * lanes)));
    }
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    writer.add(toBytes(df, blue));
    writer.add(toBytes(df, green));
    writer.add(toBytes(df, red));
    if constexpr (kChannels == 4) writer.add(toBytes(df, alpha));
#else
    hn::Store(toBytes(df, blue), di, result);
    hn::Store(toBytes(df, green), di, result + lanes);
    hn::Store(toBytes(df, red), di, result + 2 * lanes);
    if constexpr (kChannels == 4) hn::Store(toBytes(df, alpha), di, result + 3 * lanes);
    const std::size_t column = kChannels * static_cast<std::size_t>(x);
    for (int r = 0; r < rowCount; ++r) {
      std::uint8_t* out = outRows[r] + column;
      out[0] = static_cast<std::uint8_t>(result[r]);
      out[1] = static_cast<std::uint8_t>(result[lanes + static_cast<std::size_t>(r)]);
      out[2] = static_cast<std::uint8_t>(result[2 * lanes + static_cast<std::size_t>(r)]);
      if constexpr (kChannels == 4)
        out[3] = static_cast<std::uint8_t>(result[3 * lanes + static_cast<std::size_t>(r)]);
    }
#endif
  }
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
  writer.finish();
#endif
}

void HorizontalBlock(const std::uint8_t* const* sourceRows, int rowCount, const ColumnChunk* chunks,
                     int chunkCount, const AxisTaps& taps, int channels,
                     std::uint8_t* const* outRows, float* scratch) {
  for (int c = 0; c < chunkCount; ++c) {
    if (channels == 4) {
      HorizontalChunk<4>(sourceRows, rowCount, chunks[c], taps, outRows, scratch);
    } else {
      HorizontalChunk<3>(sourceRows, rowCount, chunks[c], taps, outRows, scratch);
    }
  }
}

// Sums the taps over four vectors of a row's bytes from byte i on, each
// tap adding one weighted source row, and hands the sums to finish.
template <class Finish>
HWY_INLINE void sumFourVectors(const std::uint8_t* base, std::ptrdiff_t stride, const Tap* taps,
                               int count, std::size_t i, Finish finish) {
  const FloatTag df;
  const hn::RebindToSigned<FloatTag> di;
  const hn::Rebind<std::uint8_t, FloatTag> d8;
  const std::size_t lanes = hn::Lanes(df);
  auto s0 = hn::Zero(df);
  auto s1 = hn::Zero(df);
  auto s2 = hn::Zero(df);
  auto s3 = hn::Zero(df);
  for (int k = 0; k < count; ++k) {
    const std::uint8_t* in = base + taps[k].index * stride + i;
    const auto weight = hn::Set(df, taps[k].weight);
    s0 = hn::Add(s0, hn::Mul(weight, hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, in)))));
    s1 = hn::Add(s1,
                 hn::Mul(weight, hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, in + lanes)))));
    s2 = hn::Add(
        s2, hn::Mul(weight, hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, in + 2 * lanes)))));
    s3 = hn::Add(
        s3, hn::Mul(weight, hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, in + 3 * lanes)))));
  }
  finish(s0, s1, s2, s3);
}

// The row's bytes lie in the lanes: each tap adds one weighted source row.
void VerticalRow(const std::uint8_t* base, std::ptrdiff_t stride, const Tap* taps, int count,
                 std::uint8_t* out, std::size_t bytes) {
  const FloatTag df;
  const hn::RebindToSigned<FloatTag> di;
  const hn::Rebind<std::uint8_t, FloatTag> d8;
  const std::size_t lanes = hn::Lanes(df);
  std::size_t i = 0;
  for (; i + 4 * lanes <= bytes; i += 4 * lanes) {
    sumFourVectors(base, stride, taps, count, i, [&](auto s0, auto s1, auto s2, auto s3) {
      hn::StoreU(hn::DemoteTo(d8, toBytes(df, s0)), d8, out + i);
      hn::StoreU(hn::DemoteTo(d8, toBytes(df, s1)), d8, out + i + lanes);
      hn::StoreU(hn::DemoteTo(d8, toBytes(df, s2)), d8, out + i + 2 * lanes);
      hn::StoreU(hn::DemoteTo(d8, toBytes(df, s3)), d8, out + i + 3 * lanes);
    });
  }
  for (; i + lanes <= bytes; i += lanes) {
    auto sum = hn::Zero(df);
    for (int k = 0; k < count; ++k) {
      const std::uint8_t* in = base + taps[k].index * stride + i;
      sum = hn::Add(sum, hn::Mul(hn::Set(df, taps[k].weight),
                                 hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, in)))));
    }
    hn::StoreU(hn::DemoteTo(d8, toBytes(df, sum)), d8, out + i);
  }
  for (; i < bytes; ++i) {
    float sum = 0.0f;
    for (int k = 0; k < count; ++k)
      sum = sum +
            taps[k].weight *
                static_cast<float>(base[taps[k].index * stride + static_cast<std::ptrdiff_t>(i)]);
    out[i] = toByte(sum);
  }
}

// Straight colour of premultiplied levels, one pixel to each 128-bit block
// of lanes (blue, green, red, alpha), as straightLevel forms it; opaque holds
// each lane's opaque level.
template <class DF>
HWY_INLINE hn::Vec<DF> dividedLanes(DF df, hn::Vec<DF> levels, hn::Vec<DF> opaque,
                                    hn::Mask<DF> alphaLanes) {
  const auto a = hn::Broadcast<3>(levels);
  const auto q = hn::Floor(hn::Add(hn::Div(hn::Mul(levels, opaque), a), hn::Set(df, 0.5f)));
  return hn::IfThenElse(
      alphaLanes, levels,
      hn::IfThenElseZero(hn::Gt(a, hn::Zero(df)), hn::Min(q, hn::Set(df, 255.0f))));
}

// dividedLanes, but where every pixel is transparent or at its opaque level
// the quotient would give the level back: no division.
template <class DF>
HWY_INLINE hn::Vec<DF> straightLanes(DF df, hn::Vec<DF> levels, hn::Vec<DF> opaque,
                                     hn::Mask<DF> alphaLanes) {
  const auto a = hn::Broadcast<3>(levels);
  const auto shown = hn::Gt(a, hn::Zero(df));
  if (hn::AllTrue(df, hn::Or(hn::Eq(a, opaque), hn::Not(shown))))
    return hn::IfThenElseZero(shown, levels);
  return dividedLanes(df, levels, opaque, alphaLanes);
}

// VerticalRow over blue, green, red, alpha pixels, each made straight as
// soon as it is summed.
void VerticalRowWithAlpha(const std::uint8_t* base, std::ptrdiff_t stride, const Tap* taps,
                          int count, const std::uint8_t* opaqueLevels, std::uint8_t* out,
                          std::size_t bytes) {
  std::size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const FloatTag df;
  const hn::RebindToSigned<FloatTag> di;
  const hn::Rebind<std::uint8_t, FloatTag> d8;
  const std::size_t lanes = hn::Lanes(df);
  const auto alphaLanes =
      hn::RebindMask(df, hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3)));
  auto toFloat = [&](const std::uint8_t* bytes) {
    return hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, bytes)));
  };
  auto clamped = [&](hn::Vec<FloatTag> sum) {
    return hn::Min(hn::Max(sum, hn::Zero(df)), hn::Set(df, 255.0f));
  };
  // The level toBytes makes of a sum, still a float.
  auto rounded = [&](hn::Vec<FloatTag> level) { return hn::Round(level); };
  auto store = [&](hn::Vec<FloatTag> level, std::size_t at) {
    const auto straight = straightLanes(df, level, toFloat(opaqueLevels + at), alphaLanes);
    hn::StoreU(hn::DemoteTo(d8, hn::ConvertTo(di, straight)), d8, out + at);
  };
  // Four vectors of levels (0..255) as one vector of bytes, in order: the
  // four levels of a lane side by side in its 32 bits, then the bytes of each
  // vector gathered within each 128-bit block, then the blocks put in place.
  const hn::Repartition<std::uint8_t, FloatTag> dBytes;
  const hn::RebindToUnsigned<decltype(di)> du;
  HWY_ALIGN std::uint8_t gather[4 * kMaxLanes];
  for (std::size_t p = 0; p < 4 * lanes; ++p)
    gather[p] = static_cast<std::uint8_t>(4 * (p & 3) + ((p >> 2) & 3));
  const auto byteGather = hn::Load(dBytes, gather);
  HWY_ALIGN std::int32_t order[kMaxLanes];
  const std::size_t blocks = lanes / 4;
  for (std::size_t m = 0; m < lanes; ++m)
    order[m] = static_cast<std::int32_t>(4 * (m % blocks) + m / blocks);
  const auto blockOrder = hn::SetTableIndices(du, order);
  // A level of 0..255 plus 2^23 is rounded to a whole number, halves to
  // even as Round does, and lies in the low byte of the float's bits.
  const auto magic = hn::Set(df, 8388608.0f);
  const auto lowByte = hn::Set(di, 0xFF);
  auto packed = [&](hn::Vec<FloatTag> v0, hn::Vec<FloatTag> v1, hn::Vec<FloatTag> v2,
                    hn::Vec<FloatTag> v3) {
    auto bits = [&](hn::Vec<FloatTag> v) { return hn::BitCast(di, hn::Add(v, magic)); };
    const auto low = hn::Or(hn::And(bits(v0), lowByte), hn::ShiftLeft<8>(bits(v1)));
    const auto high = hn::Or(hn::ShiftLeft<16>(bits(v2)), hn::ShiftLeft<24>(bits(v3)));
    const auto lanesOfFour = hn::BitCast(dBytes, hn::Or(low, high));
    const auto grouped = hn::BitCast(du, hn::TableLookupBytes(lanesOfFour, byteGather));
    return hn::BitCast(dBytes, hn::TableLookupLanes(grouped, blockOrder));
  };
  // Byte k of a block of 16 takes the alpha byte of its pixel.
  const auto alphaIndex =
      hn::Or(hn::And(hn::Iota(dBytes, 0), hn::Set(dBytes, 12)), hn::Set(dBytes, 3));
  for (; i + 4 * lanes <= bytes; i += 4 * lanes) {
    sumFourVectors(base, stride, taps, count, i, [&](auto s0, auto s1, auto s2, auto s3) {
      const auto c0 = clamped(s0);
      const auto c1 = clamped(s1);
      const auto c2 = clamped(s2);
      const auto c3 = clamped(s3);
      // Mostly every pixel of the run is transparent or at its opaque level,
      // and its bytes are already straight; the rest divide lane by lane.
      const auto levels = packed(c0, c1, c2, c3);
      const auto alpha = hn::TableLookupBytes(levels, alphaIndex);
      const auto hidden = hn::Eq(alpha, hn::Zero(dBytes));
      if (hn::AllTrue(dBytes, hn::Or(hidden, hn::Eq(alpha, hn::LoadU(dBytes, opaqueLevels + i))))) {
        hn::StoreU(hn::IfThenZeroElse(hidden, levels), dBytes, out + i);
        return;
      }
      auto straight = [&](hn::Vec<FloatTag> level, std::size_t at) {
        return dividedLanes(df, level, toFloat(opaqueLevels + at), alphaLanes);
      };
      hn::StoreU(packed(straight(rounded(c0), i), straight(rounded(c1), i + lanes),
                        straight(rounded(c2), i + 2 * lanes), straight(rounded(c3), i + 3 * lanes)),
                 dBytes, out + i);
    });
  }
  for (; i + lanes <= bytes; i += lanes) {
    auto sum = hn::Zero(df);
    for (int k = 0; k < count; ++k)
      sum = hn::Add(
          sum, hn::Mul(hn::Set(df, taps[k].weight), toFloat(base + taps[k].index * stride + i)));
    store(rounded(clamped(sum)), i);
  }
#endif
  for (; i < bytes; i += 4) {
    std::uint8_t levels[4];
    for (std::size_t c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < count; ++k)
        sum = sum + taps[k].weight *
                        static_cast<float>(
                            base[taps[k].index * stride + static_cast<std::ptrdiff_t>(i + c)]);
      levels[c] = toByte(sum);
    }
    for (std::size_t c = 0; c < 3; ++c)
      out[i + c] = straightLevel(levels[c], levels[3], opaqueLevels[i + c]);
    out[i + 3] = levels[3];
  }
}

void MultiplyThenAdd(const float* a, const float* b, const float* c, float* out,
                     std::size_t count) {
  const FloatTag df;
  const std::size_t lanes = hn::Lanes(df);
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    hn::StoreU(hn::Add(hn::LoadU(df, c + i), hn::Mul(hn::LoadU(df, a + i), hn::LoadU(df, b + i))),
               df, out + i);
  }
  for (; i < count; ++i) out[i] = c[i] + a[i] * b[i];
}

}  // namespace HWY_NAMESPACE
}  // namespace pixmend::resample_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace pixmend::resample_kernels {

HWY_EXPORT(BlockRows);
HWY_EXPORT(HorizontalBlock);
HWY_EXPORT(VerticalRow);
HWY_EXPORT(VerticalRowWithAlpha);
HWY_EXPORT(MultiplyThenAdd);

std::size_t blockRows() { return HWY_DYNAMIC_DISPATCH(BlockRows)(); }

void horizontalBlock(const std::uint8_t* const* sourceRows, int rowCount, const ColumnChunk* chunks,
                     int chunkCount, const AxisTaps& taps, int channels,
                     std::uint8_t* const* outRows, float* scratch) {
  HWY_DYNAMIC_DISPATCH(HorizontalBlock)
  (sourceRows, rowCount, chunks, chunkCount, taps, channels, outRows, scratch);
}

void verticalRow(const std::uint8_t* base, std::ptrdiff_t stride, const Tap* taps, int count,
                 std::uint8_t* out, std::size_t bytes) {
  HWY_DYNAMIC_DISPATCH(VerticalRow)(base, stride, taps, count, out, bytes);
}

void verticalRowWithAlpha(const std::uint8_t* base, std::ptrdiff_t stride, const Tap* taps,
                          int count, const std::uint8_t* opaqueLevels, std::uint8_t* out,
                          std::size_t bytes) {
  HWY_DYNAMIC_DISPATCH(VerticalRowWithAlpha)(base, stride, taps, count, opaqueLevels, out, bytes);
}

void multiplyThenAdd(const float* a, const float* b, const float* c, float* out,
                     std::size_t count) {
  HWY_DYNAMIC_DISPATCH(MultiplyThenAdd)(a, b, c, out, count);
}

}  // namespace pixmend::resample_kernels
#endif
