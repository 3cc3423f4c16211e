/*
 * Reduces an image to 8-bit indices into a fixed palette, passing each pixel's rounding error on
 * to later ones. Threshold tables built at compile time turn a corrected component into a level
 * number; the three numbers give the palette index, and the level values give the error handed
 * back to feedErrorsSerpentine. The palette and the reduction must use the same level arrays and
 * index formula, or the indices would name other colours.
 */
#include "imageops/half_tone.h"

#include <algorithm>

#include "imageops/error_feedback.h"

namespace pixmend {

namespace {

// 6 x 7 x 5 levels make 210 combinations, indices 0 to 209. Changing a count also changes the
// factors 35 and 5 or the place of the extra entries.
constexpr std::array<int, 6> kRedLevels = {0, 51, 102, 153, 204, 255};
constexpr std::array<int, 7> kGreenLevels = {0, 43, 85, 128, 171, 214, 255};
constexpr std::array<int, 5> kBlueLevels = {0, 64, 128, 192, 255};

// The first corrected value of each level above 0. They are fixed as they
// stand, not midpoints: red 230 still goes to 204.
constexpr std::array<int, 5> kRedThresholds = {26, 77, 128, 179, 231};
constexpr std::array<int, 6> kGreenThresholds = {22, 64, 107, 150, 193, 234};
constexpr std::array<int, 4> kBlueThresholds = {32, 96, 160, 224};

// Level number for each value 0 ... 255; values outside are clamped first,
// since the lowest and highest levels reach past them.
template <std::size_t N>
constexpr std::array<std::uint8_t, 256> levelTable(const std::array<int, N>& thresholds) {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    // The level is the number of thresholds reached: red 230 reaches 26, 77, 128 and 179 but not
    // 231, so level 4.
    int level = 0;
    for (int t : thresholds)
      if (v >= t) ++level;
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(level);
  }
  return table;
}

constexpr auto kRedTable = levelTable(kRedThresholds);
constexpr auto kGreenTable = levelTable(kGreenThresholds);
constexpr auto kBlueTable = levelTable(kBlueThresholds);

int levelOf(const std::array<std::uint8_t, 256>& table, int value) {
  return table[static_cast<std::size_t>(std::clamp(value, 0, 255))];
}

}  // namespace

const std::array<RgbQuad, 215>& halfTonePalette() {
  static const std::array<RgbQuad, 215> palette = [] {
    std::array<RgbQuad, 215> p{};
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 7; ++g)
        for (int b = 0; b < 5; ++b)
          p[static_cast<std::size_t>(35 * r + 5 * g + b)] = {
              static_cast<std::uint8_t>(kBlueLevels[b]), static_cast<std::uint8_t>(kGreenLevels[g]),
              static_cast<std::uint8_t>(kRedLevels[r]), 0};
    p[210] = {0, 0, 128, 0};
    p[211] = {0, 128, 128, 0};
    p[212] = {128, 0, 128, 0};
    p[213] = {192, 192, 192, 0};
    p[214] = {128, 128, 128, 0};
    return p;
  }();
  return palette;
}

void ConvertToHalfTone(DibImage& image) {
  DibImage result;
  result.reset(image.width(), image.height(), 8, halfTonePalette());
  feedErrorsSerpentine(image, [&](int k, int x, int red, int green, int blue) {
    const int r = levelOf(kRedTable, red);
    const int g = levelOf(kGreenTable, green);
    const int b = levelOf(kBlueTable, blue);
    result.memoryRow(k)[x] = static_cast<std::uint8_t>(35 * r + 5 * g + b);
    // The error is taken from the unclamped value, so overshoot is passed on: red 300 becomes 255
    // with error -45. The feedback subtracts errors, so a negative one brightens later pixels.
    return ComponentErrors{
        static_cast<std::int16_t>(kRedLevels[static_cast<std::size_t>(r)] - red),
        static_cast<std::int16_t>(kGreenLevels[static_cast<std::size_t>(g)] - green),
        static_cast<std::int16_t>(kBlueLevels[static_cast<std::size_t>(b)] - blue)};
  });
  // The feedback reads image up to its last row, so it is replaced only now.
  image = std::move(result);
}

}  // namespace pixmend
