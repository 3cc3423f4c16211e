/*
 * Decodes each source row into a buffer of four bytes a pixel, blue first, and looks up each
 * colour byte's level in a table to form the index. The cube palette is set before the pixels and
 * changed afterwards only if a clear pixel was met.
 */
#include "formats/gif/cube_reduction.h"

#include <array>
#include <vector>

#include "core/pixel_rows.h"
#include "formats/gif/gif_model.h"

namespace pixmend {

Palette cubePalette() {
  Palette palette(256);
  // Red changes slowest: entry 137 has levels 3, 4 and 5, which gives 153, 204, 255.
  for (int i = 0; i < 216; ++i)
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i / 36 * 51),
                                            static_cast<std::uint8_t>(i / 6 % 6 * 51),
                                            static_cast<std::uint8_t>(i % 6 * 51)};
  return palette;
}

Bitmap reduceToCube(const Bitmap& source) {
  std::array<std::uint8_t, 256> level{};
  // Component 47 gives level 0, 48 gives 1 and 255 gives 5, so the highest cube index is 215 and
  // never meets the clear entry.
  for (int c = 0; c < 256; ++c)
    level[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((c + 3) / 51);

  Bitmap result;
  result.setPixelFormat(PixelFormat::Format8Bit);
  result.setPalette(cubePalette());
  try {
    result.setSize(source.width(), source.height());
  } catch (const OutOfMemoryError&) {
    // Running out of memory for the result reaches the caller as a GIF error.
    throw GIFException(kGifAllocationFailed);
  }
  const int width = source.width();
  const RowLayout layout = RowLayout::of(source);
  const bool alpha = carriesAlpha(source);
  bool anyClear = false;
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < source.height(); ++y) {
    if (alpha)
      decodeRowWithAlpha(source.row(y), width, layout, bgrx.data());
    else
      decodeRow(source.row(y), width, layout, bgrx.data());
    std::uint8_t* out = result.row(y);
    const std::uint8_t* in = bgrx.data();
    for (int x = 0; x < width; ++x, in += 4) {
      // The fourth byte is read only when the row was decoded with alpha.
      if (alpha && in[3] < 128) {
        out[x] = kCubeClearIndex;
        anyClear = true;
        continue;
      }
      out[x] = static_cast<std::uint8_t>(36 * level[in[2]] + 6 * level[in[1]] + level[in[0]]);
    }
  }
  if (anyClear) {
    Palette palette = result.palette();
    palette[kCubeClearIndex].alpha = 0;
    result.setPalette(std::move(palette));
  }
  return result;
}

}  // namespace pixmend
