#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pixmend {

// The engines filter a picture with alpha in premultiplied form: colour
// weighted by its alpha, so that the hidden colour of a transparent pixel
// adds nothing to its neighbours. Colour is premultiplied into 8 bits, the
// precision the engines carry between their passes: round(c * a / 255); the
// loss lies where alpha is low, where a pixel barely shows.
//
// The engines' weights need not sum to one, so an opaque area need not come
// out with alpha 255 (alpha is filtered exactly as a grey level). Colour is
// therefore divided back by alpha relative to the opaque level: the level
// the engine makes of alpha 255 at that pixel. Straight colour is
// round(p * opaque / a), halves up, at most 255, and 0 where a is 0; where
// the neighbourhood is opaque, a equals the opaque level and colour comes
// out exactly as the same engine gives it for a picture without alpha.
// The engines premultiply as they read; their SIMD forms give the same
// levels as this one.
constexpr std::uint8_t premultipliedLevel(std::uint8_t level, std::uint8_t alpha) {
  // level * alpha / 255 never ends in exactly one half, so adding 127 rounds it.
  return static_cast<std::uint8_t>((level * alpha + 127) / 255);
}

// Straight colour of premultiplied level p under alpha a, in floats: p *
// opaque is exact, and a quotient below 256 that is not a half lies at least
// 1 / 510 from one, far more than the quotient's rounding; a half is exact.
// The SIMD lanes form it alike, operation for operation.
inline std::uint8_t straightLevel(std::uint8_t p, std::uint8_t a, std::uint8_t opaque) {
  if (a == 0) return 0;
  const float q =
      std::floor(static_cast<float>(p) * static_cast<float>(opaque) / static_cast<float>(a) + 0.5f);
  return static_cast<std::uint8_t>(std::min(q, 255.0f));
}

// Turns width premultiplied blue, green, red, alpha pixels back into straight
// colour, in place; opaqueLevels holds the opaque level of every pixel. The
// SIMD targets give the same bytes.
void unpremultiplyRow(std::uint8_t* row, int width, const std::uint8_t* opaqueLevels);

}  // namespace pixmend
