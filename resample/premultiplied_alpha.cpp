#include "resample/premultiplied_alpha.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>

namespace pixmend {

namespace {

// Back to straight colour through tables of 256 x 256 entries indexed
// [alpha][level]: one load per byte. A table is made for each opaque level
// the first time it is needed; an image needs one or a few.
using LevelTable = std::array<std::uint8_t, 256 * 256>;

const LevelTable& straightTable(std::uint8_t opaque) {
  static std::array<std::once_flag, 256> made;
  static std::array<std::unique_ptr<LevelTable>, 256> tables;
  std::call_once(made[opaque], [opaque] {
    auto t = std::make_unique<LevelTable>();
    t->fill(0);
    for (int a = 1; a < 256; ++a) {
      for (int p = 0; p < 256; ++p) {
        (*t)[static_cast<std::size_t>(a * 256 + p)] =
            static_cast<std::uint8_t>(std::min(255, (p * opaque + a / 2) / a));
      }
    }
    tables[opaque] = std::move(t);
  });
  return *tables[opaque];
}

}  // namespace

void unpremultiplyRow(std::uint8_t* row, int width, const std::uint8_t* opaqueLevels) {
  std::uint8_t opaque = opaqueLevels[0];
  const LevelTable* table = &straightTable(opaque);
  for (int x = 0; x < width; ++x) {
    if (opaqueLevels[x] != opaque) {
      opaque = opaqueLevels[x];
      table = &straightTable(opaque);
    }
    std::uint8_t* pixel = row + 4 * static_cast<std::ptrdiff_t>(x);
    const std::uint8_t* levels = table->data() + static_cast<std::size_t>(pixel[3]) * 256;
    pixel[0] = levels[pixel[0]];
    pixel[1] = levels[pixel[1]];
    pixel[2] = levels[pixel[2]];
  }
}

}  // namespace pixmend
