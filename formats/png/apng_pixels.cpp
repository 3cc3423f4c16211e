/*
 * Flattens a bitmap of whatever layout into one packed buffer, decoding row by row and then
 * clearing the alpha of the pixels that match the colour key.
 */
#include "formats/png/apng_pixels.h"

#include "core/colour.h"
#include "core/out_of_memory.h"
#include "core/pixel_rows.h"

namespace pixmend {

std::vector<std::uint8_t> bgraPixelsOf(const Bitmap& picture) {
  const auto width = static_cast<std::size_t>(picture.width());
  // The picture's own block is at most the pixel limit; this is 4 bytes a pixel of it.
  std::vector<std::uint8_t> bgra = withOutOfMemoryError([&] {
    return std::vector<std::uint8_t>(width * 4 * static_cast<std::size_t>(picture.height()));
  });
  const RowLayout layout = RowLayout::of(picture);
  const bool keyed = picture.transparent();
  const ColourValue key = keyed ? picture.transparentColour() : kBlack;
  for (int y = 0; y < picture.height(); ++y) {
    std::uint8_t* out = bgra.data() + static_cast<std::size_t>(y) * width * 4;
    decodeRowWithAlpha(picture.row(y), picture.width(), layout, out);
    if (!keyed) continue;
    for (std::size_t x = 0; x < width; ++x) {
      std::uint8_t* p = out + 4 * x;
      // The bytes stand blue, green, red, so they are passed in reverse. A match clears the alpha
      // alone; the colour bytes keep the key's value.
      if (makeColour(p[2], p[1], p[0]) == key) p[3] = 0;
    }
  }
  return bgra;
}

}  // namespace pixmend
