#include "imageops/colour_reduction.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/pixel_rows.h"
#include "formats/jpeg/jpeg_error.h"
#include "formats/jpeg/reduce_through_jpeg.h"
#include "imageops/adaptive_palette.h"
#include "imageops/dib_image.h"
#include "imageops/half_tone.h"

namespace pixmend {

namespace {

void reduceOpaqueColours(Bitmap& display, int method) {
  switch (method) {
    case kReduceThroughJpeg: {
      if (display.pixelFormat() == PixelFormat::Format8Bit) return;
      try {
        display.copyFrom(reduceThroughJpeg(display));
      } catch (const JpegError&) {
        throw ColourReductionError();
      } catch (const OutOfMemoryError&) {
        throw ColourReductionError();
      }
      return;
    }
    case kReduceFixedPalette:
    case kReduceAdaptive: {
      DibImage image;
      image.assign(display);
      if (method == kReduceFixedPalette)
        ConvertToHalfTone(image);
      else
        ConvertTrueColorTo8BitRGBLow(image);
      Bitmap reduced = image.toBitmap();
      reduced.setMetadata(display.metadata());
      display.copyFrom(reduced);
      return;
    }
    default:
      return;
  }
}

// Which pixels are clear (alpha below 128), row by row from the top.
class ClearPixels {
 public:
  explicit ClearPixels(const Bitmap& bitmap) : width_(bitmap.width()) {
    const RowLayout layout = RowLayout::of(bitmap);
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width_) * 4);
    std::vector<bool> clear(static_cast<std::size_t>(width_) *
                            static_cast<std::size_t>(bitmap.height()));
    bool any = false;
    for (int y = 0; y < bitmap.height(); ++y) {
      decodeRowWithAlpha(bitmap.row(y), width_, layout, bgra.data());
      for (int x = 0; x < width_; ++x) {
        if (bgra[static_cast<std::size_t>(x) * 4 + 3] >= 128) continue;
        clear[at(x, y)] = true;
        any = true;
      }
    }
    if (any) clear_ = std::move(clear);
  }

  bool any() const { return !clear_.empty(); }
  bool operator()(int x, int y) const { return !clear_.empty() && clear_[at(x, y)]; }

 private:
  std::size_t at(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_;
  std::vector<bool> clear_;
};

// The picture the reduction works on: every pixel opaque in its own colour.
// An indexed picture keeps its indices with its entries made opaque. In the
// alpha layout the clear pixels take the colour of the nearest visible pixel
// before them (the first one of the row for those at its start), so that
// colours nobody sees neither take palette entries nor spread into the
// visible pixels through dithering.
Bitmap opaqueColours(const Bitmap& display, const ClearPixels& clear) {
  if (isIndexed(display.pixelFormat())) {
    Bitmap copy = display;
    Palette palette = copy.palette();
    for (PaletteEntry& e : palette) e.alpha = 255;
    copy.setPalette(std::move(palette));
    return copy;
  }
  const int width = display.width();
  const RowLayout layout = RowLayout::of(display);
  Bitmap result;
  result.setPixelFormat(PixelFormat::Format24Bit);
  result.setSize(width, display.height());
  result.setMetadata(display.metadata());
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * 4);
  std::array<std::uint8_t, 3> carried{};
  for (int y = 0; y < display.height(); ++y) {
    decodeRow(display.row(y), width, layout, bgrx.data());
    for (int x = 0; x < width; ++x) {
      if (clear(x, y)) continue;
      std::copy_n(&bgrx[static_cast<std::size_t>(x) * 4], 3, carried.begin());
      break;
    }
    std::uint8_t* out = result.row(y);
    for (int x = 0; x < width; ++x, out += 3) {
      if (!clear(x, y)) std::copy_n(&bgrx[static_cast<std::size_t>(x) * 4], 3, carried.begin());
      std::copy(carried.begin(), carried.end(), out);
    }
  }
  return result;
}

// The same indices and palette in the 8-bit layout, which has room for one
// more entry whatever the reduction gave.
Bitmap widenedToEightBits(const Bitmap& indexed) {
  Bitmap result;
  result.setPixelFormat(PixelFormat::Format8Bit);
  result.setPalette(indexed.palette());
  result.setSize(indexed.width(), indexed.height());
  result.setMetadata(indexed.metadata());
  const int bits = indexed.bitsPerPixel();
  for (int y = 0; y < indexed.height(); ++y) {
    const std::uint8_t* in = indexed.row(y);
    std::uint8_t* out = result.row(y);
    for (int x = 0; x < indexed.width(); ++x)
      out[x] = static_cast<std::uint8_t>(paletteIndexAt(in, x, bits));
  }
  return result;
}

int squaredDistance(const PaletteEntry& a, const PaletteEntry& b) {
  const int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
  return r * r + g * g + bl * bl;
}

// Frees entry `from` of an 8-bit picture: its pixels take the entry of the
// nearest other colour.
void movePixelsToNearestColour(Bitmap& reduced, std::size_t from) {
  const Palette& palette = reduced.palette();
  std::size_t nearest = from;
  int best = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    if (i == from) continue;
    const int d = squaredDistance(palette[i], palette[from]);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  for (int y = 0; y < reduced.height(); ++y) {
    std::uint8_t* row = reduced.row(y);
    for (int x = 0; x < reduced.width(); ++x)
      if (row[x] == from) row[x] = static_cast<std::uint8_t>(nearest);
  }
}

// Puts the clear pixels of an 8-bit picture on one entry with alpha 0: the
// one they are on already when no visible pixel uses it (an indexed
// picture's own transparent entry, which keeps its colour), else a black one
// past the palette while it has fewer than 256 entries, else an unused
// entry, else the least used one, whose pixels move to the nearest colour.
void giveClearPixelsAnEntry(Bitmap& reduced, const ClearPixels& clear) {
  const int width = reduced.width();
  std::array<std::uint64_t, 256> counts{};
  int firstClear = -1;
  for (int y = 0; y < reduced.height(); ++y) {
    const std::uint8_t* row = std::as_const(reduced).row(y);
    for (int x = 0; x < width; ++x) {
      if (!clear(x, y))
        ++counts[row[x]];
      else if (firstClear < 0)
        firstClear = row[x];
    }
  }
  Palette palette = reduced.palette();
  std::size_t entry = 0;
  if (firstClear >= 0 && static_cast<std::size_t>(firstClear) < palette.size() &&
      counts[static_cast<std::size_t>(firstClear)] == 0) {
    entry = static_cast<std::size_t>(firstClear);
    palette[entry].alpha = 0;
  } else {
    if (palette.size() < 256) {
      entry = palette.size();
      palette.emplace_back();
    } else {
      entry =
          static_cast<std::size_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
      if (counts[entry] > 0) movePixelsToNearestColour(reduced, entry);
    }
    palette[entry] = PaletteEntry{0, 0, 0, 0};
  }
  reduced.setPalette(std::move(palette));
  for (int y = 0; y < reduced.height(); ++y) {
    std::uint8_t* row = reduced.row(y);
    for (int x = 0; x < width; ++x)
      if (clear(x, y)) row[x] = static_cast<std::uint8_t>(entry);
  }
}

}  // namespace

void reduceColours(Bitmap& display, int method) {
  if (!carriesAlpha(display)) {
    reduceOpaqueColours(display, method);
    return;
  }
  if (method != kReduceThroughJpeg && method != kReduceFixedPalette && method != kReduceAdaptive)
    return;
  const ClearPixels clear(display);
  Bitmap reduced = opaqueColours(display, clear);
  reduceOpaqueColours(reduced, method);
  if (clear.any()) {
    if (reduced.pixelFormat() != PixelFormat::Format8Bit) reduced = widenedToEightBits(reduced);
    giveClearPixelsAnEntry(reduced, clear);
  }
  display.copyFrom(reduced);
}

}  // namespace pixmend
