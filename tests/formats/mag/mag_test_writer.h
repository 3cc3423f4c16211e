#pragma once

// Builds MAG files for tests: from raw flag and pixel areas, or from pixel
// rows with copy codes chosen the way an encoder would.

#include <cstdint>
#include <string>
#include <vector>

#include "core/colour.h"

namespace pixmend::test {

struct MagAreas {
  bool colours256 = false;
  int mode = -1;  // the screen mode byte; by default 0x80 or 0 from colours256
  int xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
  std::vector<PaletteEntry> palette;  // 16 or 256 entries; missing ones are black
  std::vector<std::uint8_t> flagA, flagB, pixels;
  std::string comment = "test";
};

inline void putWord(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline std::vector<std::uint8_t> buildMag(const MagAreas& a) {
  std::vector<std::uint8_t> file;
  const std::string fixed = "MAKI02  PC98 TESTUSER            ";
  file.insert(file.end(), fixed.begin(), fixed.begin() + 32);
  file.insert(file.end(), a.comment.begin(), a.comment.end());
  file.push_back(0x1A);
  const std::size_t paletteCount = a.colours256 ? 256 : 16;
  const std::uint32_t flagAOffset = static_cast<std::uint32_t>(32 + paletteCount * 3);
  const std::uint32_t flagBOffset = flagAOffset + static_cast<std::uint32_t>(a.flagA.size());
  const std::uint32_t pixelOffset = flagBOffset + static_cast<std::uint32_t>(a.flagB.size());
  file.insert(
      file.end(),
      {0, 0, 0, static_cast<std::uint8_t>(a.mode >= 0 ? a.mode : (a.colours256 ? 0x80 : 0))});
  putWord(file, static_cast<std::uint32_t>(a.xStart), 2);
  putWord(file, static_cast<std::uint32_t>(a.yStart), 2);
  putWord(file, static_cast<std::uint32_t>(a.xEnd), 2);
  putWord(file, static_cast<std::uint32_t>(a.yEnd), 2);
  putWord(file, flagAOffset, 4);
  putWord(file, flagBOffset, 4);
  putWord(file, static_cast<std::uint32_t>(a.flagB.size()), 4);
  putWord(file, pixelOffset, 4);
  putWord(file, static_cast<std::uint32_t>(a.pixels.size()), 4);
  for (std::size_t i = 0; i < paletteCount; ++i) {
    const PaletteEntry e = i < a.palette.size() ? a.palette[i] : PaletteEntry{};
    file.insert(file.end(), {e.green, e.red, e.blue});
  }
  file.insert(file.end(), a.flagA.begin(), a.flagA.end());
  file.insert(file.end(), a.flagB.begin(), a.flagB.end());
  file.insert(file.end(), a.pixels.begin(), a.pixels.end());
  return file;
}

// Where copy codes 1-15 take their unit from: lines up, units left.
inline constexpr int kTestCopyLines[16] = {0, 0, 0, 0, 1, 1, 2, 2, 2, 4, 4, 4, 8, 8, 8, 16};
inline constexpr int kTestCopyUnits[16] = {0, 1, 2, 4, 0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};

// Encodes rows of packed pixel bytes (2 bytes a unit, width a multiple of
// 8 or 4 pixels). Each unit takes the first copy code whose source holds the
// same bytes, else code 0 and its bytes go to the pixel data. A code that
// forcedCodes gives (>= 0, one per unit, rows top first) is used instead.
inline MagAreas encodeMag(bool colours256, int width,
                          const std::vector<std::vector<std::uint8_t>>& rows,
                          const std::vector<std::vector<int>>& forcedCodes = {}) {
  MagAreas a;
  a.colours256 = colours256;
  a.xEnd = width - 1;
  a.yEnd = static_cast<int>(rows.size()) - 1;
  const int units = colours256 ? width / 2 : width / 4;
  const int flagBytes = units / 2;
  std::vector<std::uint8_t> previous(static_cast<std::size_t>(flagBytes), 0);
  int bit = 0;
  for (std::size_t y = 0; y < rows.size(); ++y) {
    std::vector<int> codes(static_cast<std::size_t>(units), 0);
    for (int u = 0; u < units; ++u) {
      if (!forcedCodes.empty() && forcedCodes[y][static_cast<std::size_t>(u)] >= 0) {
        codes[static_cast<std::size_t>(u)] = forcedCodes[y][static_cast<std::size_t>(u)];
        continue;
      }
      for (int code = 1; code < 16; ++code) {
        const int sy = static_cast<int>(y) - kTestCopyLines[code], su = u - kTestCopyUnits[code];
        if (sy < 0 || su < 0) continue;
        const auto& from = rows[static_cast<std::size_t>(sy)];
        const auto& to = rows[y];
        if (from[2 * static_cast<std::size_t>(su)] == to[2 * static_cast<std::size_t>(u)] &&
            from[2 * static_cast<std::size_t>(su) + 1] == to[2 * static_cast<std::size_t>(u) + 1]) {
          codes[static_cast<std::size_t>(u)] = code;
          break;
        }
      }
    }
    for (int i = 0; i < flagBytes; ++i) {
      const auto flag = static_cast<std::uint8_t>(codes[2 * static_cast<std::size_t>(i)] << 4 |
                                                  codes[2 * static_cast<std::size_t>(i) + 1]);
      const bool changed = flag != previous[static_cast<std::size_t>(i)];
      if (bit % 8 == 0) a.flagA.push_back(0);
      if (changed) {
        a.flagA.back() |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
        a.flagB.push_back(static_cast<std::uint8_t>(flag ^ previous[static_cast<std::size_t>(i)]));
        previous[static_cast<std::size_t>(i)] = flag;
      }
      ++bit;
    }
    for (int u = 0; u < units; ++u)
      if (codes[static_cast<std::size_t>(u)] == 0) {
        a.pixels.push_back(rows[y][2 * static_cast<std::size_t>(u)]);
        a.pixels.push_back(rows[y][2 * static_cast<std::size_t>(u) + 1]);
      }
  }
  return a;
}

}  // namespace pixmend::test
