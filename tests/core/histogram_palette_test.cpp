// The palette chosen from a colour histogram: the number of entries asked
// for, each pixel's entry among them, and the mean of a cell's pixels.
#include "core/histogram_palette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace pixmend {
namespace {

TEST(HistogramPalette, GivesAtMostTheEntriesAskedForAndEachPixelOneOfThem) {
  std::mt19937 random(7);
  std::vector<PaletteEntry> pixels;
  for (int i = 0; i < 20000; ++i)
    pixels.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                      static_cast<std::uint8_t>(random())});
  for (int entries : {256, 255, 100, 7, 2, 1}) {
    SCOPED_TRACE(entries);
    HistogramPalette palette;
    for (const PaletteEntry& p : pixels) palette.add(p.red, p.green, p.blue);
    palette.build(entries);
    // Random pixels fill every part, so each split gives two.
    ASSERT_EQ(static_cast<int>(palette.colours().size()), entries);
    std::vector<bool> used(palette.colours().size());
    std::int64_t difference = 0;
    for (const PaletteEntry& p : pixels) {
      const std::uint8_t index = palette.indexOf(p.red, p.green, p.blue);
      ASSERT_LT(index, palette.colours().size());
      used[index] = true;
      const PaletteEntry& entry = palette.colours()[index];
      difference += std::abs(entry.red - p.red) + std::abs(entry.green - p.green) +
                    std::abs(entry.blue - p.blue);
    }
    for (bool u : used) EXPECT_TRUE(u);
    // More entries, nearer colours: uniform noise is about 64 away from the
    // mean of one entry per channel, and some 14 from the nearest of 256.
    const double mean =
        static_cast<double>(difference) / (3.0 * static_cast<double>(pixels.size()));
    if (entries >= 255) {
      EXPECT_LT(mean, 16.0);
    }
    if (entries == 1) {
      EXPECT_GT(mean, 60.0);
    }
  }
}

TEST(HistogramPalette, OneCellsPixelsGiveTheirRoundedMean) {
  HistogramPalette palette;
  // One cell (red 8-15, green 4-7, blue 16-23): means 10.5, 5, 19.
  palette.add(9, 4, 16);
  palette.add(12, 6, 22);
  palette.build(256);
  ASSERT_EQ(palette.colours().size(), 1u);
  EXPECT_EQ(palette.colours()[0], (PaletteEntry{10, 5, 19}));
  EXPECT_EQ(palette.indexOf(15, 7, 23), 0);

  HistogramPalette empty;
  empty.build(256);
  EXPECT_TRUE(empty.colours().empty());
}

}  // namespace
}  // namespace pixmend
