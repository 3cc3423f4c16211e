#pragma once

#include <algorithm>
#include <cstdint>

namespace pixmend {

// The straight level of a colour stored premultiplied by its alpha, rounded
// to the nearest; a level above its alpha (damage) reads as full. A pixel
// with alpha 0 has no colour, and reads as black.
constexpr std::uint8_t straightFromPremultiplied(unsigned level, unsigned alpha) {
  if (alpha == 0) return 0;
  return static_cast<std::uint8_t>(std::min(255u, (level * 255 + alpha / 2) / alpha));
}

// The same for 16-bit samples, kept at 16 bits.
constexpr std::uint16_t straightFromPremultiplied16(std::uint32_t level, std::uint32_t alpha) {
  if (alpha == 0) return 0;
  return static_cast<std::uint16_t>(
      std::min<std::uint32_t>(65535, (level * 65535 + alpha / 2) / alpha));
}

}  // namespace pixmend
