#pragma once

#include <cstdint>

namespace pixmend {

// A colour passed around outside the pixel rows: red in bits 0-7, green in
// bits 8-15, blue in bits 16-23, the top byte 0. Note that this is the reverse
// of the byte order of a 24- or 32-bit pixel in memory.
using ColourValue = std::uint32_t;

constexpr ColourValue makeColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return ColourValue{red} | ColourValue{green} << 8 | ColourValue{blue} << 16;
}
constexpr std::uint8_t redOf(ColourValue c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t greenOf(ColourValue c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t blueOf(ColourValue c) { return static_cast<std::uint8_t>(c >> 16); }

inline constexpr ColourValue kBlack = 0x000000;
inline constexpr ColourValue kWhite = 0xFFFFFF;

// A colour level of value laid over the level under it with the given alpha
// (0-255), rounded to the nearest whole level; overWhite is the case under = 255.
constexpr std::uint8_t overLevel(unsigned value, unsigned alpha, unsigned under) {
  return static_cast<std::uint8_t>((value * alpha + under * (255 - alpha) + 127) / 255);
}

// A colour level of value laid over white with the given alpha: the nearest
// whole level to value * a / 255 + 255 * (1 - a / 255).
constexpr std::uint8_t overWhite(unsigned value, unsigned alpha) {
  return overLevel(value, alpha, 255);
}

// One entry of an indexed image's palette. Alpha is straight: 255 (the
// default) is opaque, 0 transparent, as a GIF's transparent index or a PNG
// palette entry listed in tRNS.
struct PaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;

  constexpr ColourValue colour() const { return makeColour(red, green, blue); }
  static constexpr PaletteEntry of(ColourValue c) { return {redOf(c), greenOf(c), blueOf(c)}; }
  friend constexpr bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

}  // namespace pixmend
