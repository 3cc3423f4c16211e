// Compiled once per SIMD target through Highway's foreach_target.
// foreach_target must come first, right after the name of this file.
// clang-format off
#undef HWY_TARGET_INCLUDE
// The include below compiles the file named here again for each further target, so this path must
// follow the file if it is moved or renamed.
#define HWY_TARGET_INCLUDE "resample/premultiplied_alpha.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on

#include "resample/premultiplied_alpha.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace pixmend::premultiplied_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// opaqueLevels is read at one byte per pixel, while row advances by four.
void UnpremultiplyRow(std::uint8_t* row, int width, const std::uint8_t* opaqueLevels) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  // As many lanes as df, so each channel's bytes widen into exactly one float vector.
  const hn::Rebind<std::uint8_t, decltype(df)> d8;
  const std::size_t lanes = hn::Lanes(df);
  const std::size_t count = static_cast<std::size_t>(width);
  const auto half = hn::Set(df, 0.5f);
  const auto top = hn::Set(df, 255.0f);
  auto toFloat = [&](hn::Vec<decltype(d8)> v) { return hn::ConvertTo(df, hn::PromoteTo(di, v)); };
  std::size_t x = 0;
  for (; x + lanes <= count; x += lanes) {
    std::uint8_t* pixels = row + 4 * x;
    hn::Vec<decltype(d8)> blue, green, red, alpha;
    hn::LoadInterleaved4(d8, pixels, blue, green, red, alpha);
    const auto a = toFloat(alpha);
    const auto opaque = toFloat(hn::LoadU(d8, opaqueLevels + x));
    // Where alpha is 0 the division yields infinity or NaN; this mask puts 0 there before the
    // integer conversion.
    const auto shown = hn::Gt(a, hn::Zero(df));
    auto level = [&](hn::Vec<decltype(d8)> p) {
      // With p 5, opaque 250 and alpha 100, 12.5 + 0.5 floors to 13; p 200 gives 500, which top
      // cuts to 255.
      const auto q = hn::Floor(hn::Add(hn::Div(hn::Mul(toFloat(p), opaque), a), half));
      return hn::DemoteTo(d8, hn::ConvertTo(di, hn::IfThenElseZero(shown, hn::Min(q, top))));
    };
    // Alpha goes back as filtered, not rescaled by the opaque level.
    hn::StoreInterleaved4(level(blue), level(green), level(red), alpha, d8, pixels);
  }
  // Fewer than lanes pixels remain; a full vector here would run past the row.
  for (; x < count; ++x) {
    std::uint8_t* pixel = row + 4 * x;
    for (int k = 0; k < 3; ++k) pixel[k] = straightLevel(pixel[k], pixel[3], opaqueLevels[x]);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace pixmend::premultiplied_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace pixmend {
namespace premultiplied_kernels {
HWY_EXPORT(UnpremultiplyRow);
}  // namespace premultiplied_kernels

void unpremultiplyRow(std::uint8_t* row, int width, const std::uint8_t* opaqueLevels) {
  HWY_DYNAMIC_DISPATCH(premultiplied_kernels::UnpremultiplyRow)(row, width, opaqueLevels);
}

}  // namespace pixmend
#endif
