#include "formats/gif/lzw_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/gif/gif_encoder.h"
#include "reference_lzw_encoder.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pixel indices that make the plain 8009-slot table refuse an entry: every
// new dictionary entry of a 16-colour frame is steered onto one of the
// table's two probe cycles until its 4004 slots are taken, then one more
// entry for that cycle comes, well before code 4095 would clear the
// dictionary anyway; random pixels follow.
Bytes pixelsThatFillOneProbeCycle() {
  constexpr int kColours = 16;
  constexpr int kCycleSlots = 4004;
  std::unordered_map<std::uint32_t, int> dictionary;
  int nextFree = kColours + 2;
  int onCycle = 0;
  Bytes pixels{0};
  int prefix = 0;
  auto steered = [](std::uint32_t key) {
    const int h = test::referenceFirstProbe(key);
    return h != 0 && test::referenceProbeCycle(h) == 0;
  };
  while (onCycle <= kCycleSlots) {
    int chosen = -1;
    for (int q = 0; q < kColours && chosen < 0; ++q) {
      const std::uint32_t key = THashTable::keyOf(prefix, static_cast<std::uint8_t>(q));
      if (!dictionary.contains(key) && steered(key)) chosen = q;
    }
    if (chosen >= 0) {
      pixels.push_back(static_cast<std::uint8_t>(chosen));
      if (++onCycle > kCycleSlots) break;  // the entry the plain table refuses
      dictionary[THashTable::keyOf(prefix, static_cast<std::uint8_t>(chosen))] = nextFree++;
      prefix = chosen;
      continue;
    }
    int hit = -1;
    for (int q = 0; q < kColours && hit < 0; ++q)
      if (dictionary.contains(THashTable::keyOf(prefix, static_cast<std::uint8_t>(q)))) hit = q;
    if (hit >= 0) {
      pixels.push_back(static_cast<std::uint8_t>(hit));
      prefix = dictionary[THashTable::keyOf(prefix, static_cast<std::uint8_t>(hit))];
      continue;
    }
    // Every continuation is new and on the other cycle: spend one entry there.
    dictionary[THashTable::keyOf(prefix, 0)] = nextFree++;
    pixels.push_back(0);
    prefix = 0;
  }
  EXPECT_LT(nextFree, 4095) << "the cycle must fill before the dictionary is full";
  const Bytes tail = test::randomBytes(20000, 5);
  for (std::uint8_t p : tail) pixels.push_back(p % kColours);
  return pixels;
}

Bytes smoothWithNoise(int width, int height, int colours) {
  const Bytes noise = test::randomBytes(static_cast<std::size_t>(width) * height, 3);
  Bytes pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double v = 0.5 + 0.4 * std::sin(x / 37.0) * std::cos(y / 23.0);
      const int level = static_cast<int>(v * colours) + noise[pixels.size()] % 3 - 1;
      pixels.push_back(static_cast<std::uint8_t>(std::clamp(level, 0, colours - 1)));
    }
  return pixels;
}

Bytes flatAreas(int width, int height, int colours) {
  Bytes pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(static_cast<std::uint8_t>((x / 200 + y / 150) % colours));
  return pixels;
}

// The code stream does not depend on how the dictionary is laid out: the
// same bytes as the plain table, for every code size, on random, smooth,
// flat and single-colour pictures, and where the plain table refuses an entry.
TEST(LzwEncoder, CodeStreamIsThatOfThePlainTableByteForByte) {
  struct Case {
    std::string what;
    Bytes pixels;
    int bits;
  };
  std::vector<Case> cases;
  for (int bits : {1, 2, 4, 8}) {
    Bytes random = test::randomBytes(300000, static_cast<std::uint32_t>(bits));
    for (std::uint8_t& p : random) p = static_cast<std::uint8_t>(p % (1 << bits));
    cases.push_back({"random, " + std::to_string(bits) + " bits", random, bits});
    cases.push_back(
        {"smooth, " + std::to_string(bits) + " bits", smoothWithNoise(640, 480, 1 << bits), bits});
  }
  cases.push_back({"flat areas, 8 bits", flatAreas(1600, 1200, 216), 8});
  cases.push_back({"one colour, 8 bits", Bytes(2000000, 7), 8});
  cases.push_back({"one pixel", Bytes{3}, 2});
  cases.push_back({"no pixels", Bytes{}, 8});
  cases.push_back({"a probe cycle of the plain table fills", pixelsThatFillOneProbeCycle(), 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes ours;
    TGIFEncoder::encode(c.pixels.data(), c.pixels.size(), c.bits, 1 << c.bits, ours);
    EXPECT_TRUE(ours == test::referenceGifImageData(c.pixels.data(), c.pixels.size(), c.bits));
  }
}

// A refused entry restarts the dictionary before code 4095: the fill case
// above would otherwise not test the refusal at all.
TEST(LzwEncoder, TheFillCaseRestartsTheDictionaryEarly) {
  const Bytes pixels = pixelsThatFillOneProbeCycle();
  THashTable table;
  int refusedAt = -1;
  std::unordered_map<std::uint32_t, int> seen;
  int code = 18;
  int prefix = pixels[0];
  for (std::size_t i = 1; i < pixels.size() && refusedAt < 0; ++i) {
    const std::uint32_t key = THashTable::keyOf(prefix, pixels[i]);
    const int found = table.lookup(key);
    if (found != THashTable::kNotFound) {
      prefix = found;
      continue;
    }
    prefix = pixels[i];
    if (!table.insert(key, code)) refusedAt = code;
    ++code;
  }
  EXPECT_GE(refusedAt, 18 + 4004);  // a whole cycle of entries went in first
  EXPECT_LT(refusedAt, 4095);
}

}  // namespace
}  // namespace pixmend
