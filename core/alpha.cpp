/*
 * Answers whether a bitmap's alpha has any effect and removes it when asked. Alpha sits either in
 * the fourth byte of each pixel or in the palette entries, and both kinds are handled.
 * dropOpaqueAlpha changes only the layout, while flattenOver works the background into the
 * colours.
 */
#include "core/alpha.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "core/pixel_rows.h"

namespace pixmend {

namespace {

bool alphaBytesAreOpaque(const Bitmap& bitmap) {
  const int width = bitmap.width();
  for (int y = 0; y < bitmap.height(); ++y) {
    const std::uint8_t* row = bitmap.row(y);
    for (int x = 0; x < width; ++x)
      if (row[4 * x + 3] != 255) return false;
  }
  return true;
}

// The entries of an indexed bitmap's palette that some pixel uses.
std::vector<bool> usedEntries(const Bitmap& bitmap) {
  const int bits = bitmap.bitsPerPixel();
  // One flag for each index the depth can express, 16 at 4 bits, so a pixel's index fits even when
  // the palette is shorter.
  std::vector<bool> used(std::size_t{1} << bits, false);
  for (int y = 0; y < bitmap.height(); ++y) {
    const std::uint8_t* row = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x) used[paletteIndexAt(row, x, bits)] = true;
  }
  return used;
}

}  // namespace

bool isFullyOpaque(const Bitmap& bitmap) {
  if (bitmap.isEmpty() || !carriesAlpha(bitmap)) return true;
  if (hasAlphaChannel(bitmap.pixelFormat())) return alphaBytesAreOpaque(bitmap);
  const Palette& palette = bitmap.palette();
  const std::vector<bool> used = usedEntries(bitmap);
  // Entries that no pixel uses do not count, and indexes past the palette's end are passed over.
  for (std::size_t i = 0; i < palette.size() && i < used.size(); ++i)
    if (used[i] && palette[i].alpha != 255) return false;
  return true;
}

void dropOpaqueAlpha(Bitmap& bitmap) {
  if (bitmap.pixelFormat() != PixelFormat::Format32BitAlpha) return;
  if (!bitmap.isEmpty() && !alphaBytesAreOpaque(bitmap)) return;
  // Every alpha is 255, so the conversion keeps every colour exactly.
  bitmap.setPixelFormat(PixelFormat::Format24Bit);
}

void flattenOver(Bitmap& bitmap, ColourValue background) {
  // Blue, green, red, the byte order of a pixel row, so that one index c serves both in the loop
  // below; the palette branch picks its channels by hand.
  const unsigned under[3] = {blueOf(background), greenOf(background), redOf(background)};
  if (isIndexed(bitmap.pixelFormat())) {
    Palette palette = bitmap.palette();
    for (PaletteEntry& e : palette) {
      e = {overLevel(e.red, e.alpha, under[2]), overLevel(e.green, e.alpha, under[1]),
           overLevel(e.blue, e.alpha, under[0])};
    }
    bitmap.setPalette(std::move(palette));
    return;
  }
  if (!hasAlphaChannel(bitmap.pixelFormat())) return;
  // Built apart and moved in at the end, so bitmap keeps its pixels if the allocation throws.
  Bitmap flat;
  flat.setPixelFormat(PixelFormat::Format24Bit);
  flat.setSizeForOverwrite(bitmap.width(), bitmap.height());
  const std::size_t padding =
      static_cast<std::size_t>(flat.stride()) - static_cast<std::size_t>(flat.width()) * 3;
  for (int y = 0; y < bitmap.height(); ++y) {
    const std::uint8_t* in = std::as_const(bitmap).row(y);
    std::uint8_t* out = flat.row(y);
    for (int x = 0; x < bitmap.width(); ++x) {
      for (int c = 0; c < 3; ++c)
        out[3 * x + c] = overLevel(in[4 * x + c], in[4 * x + 3], under[c]);
    }
    // The pixel loop stops at width * 3 bytes. With a width of 5 and a stride of 16, one byte is
    // left over and is set to zero here.
    for (std::size_t i = 0; i < padding; ++i)
      out[3 * static_cast<std::size_t>(flat.width()) + i] = 0;
  }
  flat.setMetadata(bitmap.metadata());
  flat.setTransparent(bitmap.transparent());
  // An automatic colour is not copied, since setting it would turn it into a chosen one.
  if (!bitmap.transparentColourIsAutomatic()) flat.setTransparentColour(bitmap.transparentColour());
  bitmap = std::move(flat);
}

}  // namespace pixmend
