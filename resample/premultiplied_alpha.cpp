#include "resample/premultiplied_alpha.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace pixmend {

namespace {

// Both conversions as tables of 256 x 256 entries indexed [alpha][level]:
// one load per byte.
using LevelTable = std::array<std::uint8_t, 256 * 256>;

const LevelTable& premultiplyTable() {
  static const LevelTable table = [] {
    LevelTable t{};
    for (int a = 0; a < 256; ++a) {
      for (int c = 0; c < 256; ++c) {
        // c * a / 255 never ends in exactly one half, so adding 127 rounds it.
        t[static_cast<std::size_t>(a * 256 + c)] = static_cast<std::uint8_t>((c * a + 127) / 255);
      }
    }
    return t;
  }();
  return table;
}

const LevelTable& straightTable() {
  static const LevelTable table = [] {
    LevelTable t{};
    for (int a = 1; a < 256; ++a) {
      for (int p = 0; p < 256; ++p) {
        t[static_cast<std::size_t>(a * 256 + p)] =
            static_cast<std::uint8_t>(std::min(255, (p * 255 + a / 2) / a));
      }
    }
    return t;
  }();
  return table;
}

void mapColour(const LevelTable& table, const std::uint8_t* in, int width, std::uint8_t* out) {
  for (std::ptrdiff_t i = 0; i < 4 * static_cast<std::ptrdiff_t>(width); i += 4) {
    const std::uint8_t* levels = table.data() + static_cast<std::size_t>(in[i + 3]) * 256;
    out[i] = levels[in[i]];
    out[i + 1] = levels[in[i + 1]];
    out[i + 2] = levels[in[i + 2]];
    out[i + 3] = in[i + 3];
  }
}

}  // namespace

std::uint8_t premultipliedLevel(std::uint8_t level, std::uint8_t alpha) {
  return premultiplyTable()[static_cast<std::size_t>(alpha) * 256 + level];
}

std::uint8_t straightLevel(std::uint8_t premultiplied, std::uint8_t alpha) {
  return straightTable()[static_cast<std::size_t>(alpha) * 256 + premultiplied];
}

void premultiplyRow(const std::uint8_t* in, int width, std::uint8_t* out) {
  mapColour(premultiplyTable(), in, width, out);
}

void unpremultiplyRow(std::uint8_t* row, int width) { mapColour(straightTable(), row, width, row); }

}  // namespace pixmend
