/*
 * Rearranges the stored pixels of a bitmap so that the picture stands upright. applyOrientation
 * builds a second bitmap with the same layout, gets from mappingOf a formula for the source
 * position of each target pixel, and lets moveInTiles walk the target and hand both positions to a
 * small mover. Depths of whole bytes are copied with memcpy, smaller ones through setIndexAt. The
 * result replaces the caller's bitmap only once it is complete.
 */
#include "core/orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/pixel_rows.h"

namespace pixmend {

namespace {

// Target pixel (x, y) comes from source pixel
// (ax * x + ay * y + cx, bx * x + by * y + cy).
struct Mapping {
  int ax, ay, cx;
  int bx, by, cy;
};

// For a source of width w and height h.
Mapping mappingOf(Orientation orientation, int w, int h) {
  switch (orientation) {
    case Orientation::MirroredAcross:
      return {-1, 0, w - 1, 0, 1, 0};
    case Orientation::UpsideDown:
      return {-1, 0, w - 1, 0, -1, h - 1};
    case Orientation::MirroredDown:
      return {1, 0, 0, 0, -1, h - 1};
    case Orientation::Transposed:
      return {0, 1, 0, 1, 0, 0};
    case Orientation::TurnedLeft:
      // Target (x, y) reads source (y, h - 1 - x): with w = 3 and h = 2, target (0, 0) comes from
      // (0, 1), the bottom-left pixel, and target (1, 0) from (0, 0).
      return {0, 1, 0, -1, 0, h - 1};
    case Orientation::Transversed:
      return {0, -1, w - 1, -1, 0, h - 1};
    case Orientation::TurnedRight:
      return {0, -1, w - 1, 1, 0, 0};
    case Orientation::Upright:
      break;
  }
  return {1, 0, 0, 0, 1, 0};
}

// Relies on the numeric tag values: 5 to 8 are the four that exchange rows and columns.
bool swapsSides(Orientation orientation) { return static_cast<int>(orientation) >= 5; }

void setIndexAt(std::uint8_t* row, int x, int bits, unsigned index) {
  const int bit = x * bits;
  // The leftmost pixel sits in the top bits: with 4 bits, x = 1 gives bit 4 and shift 0, the low
  // nibble; with 1 bit, x = 10 gives byte 1 and shift 5.
  const int shift = 8 - bits - bit % 8;
  const unsigned mask = ((1u << bits) - 1) << shift;
  // Only this pixel's bits change. index must fit in `bits` bits: it is not masked, so a larger
  // one would spill into its neighbours.
  row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~mask) | index << shift);
}

// Turning reads the source down its columns; square tiles keep the rows
// being read in the cache.
constexpr int kTile = 64;

template <typename MovePixel>
void moveInTiles(const Mapping& m, int width, int height,
                 const std::vector<const std::uint8_t*>& sourceRows,
                 const std::vector<std::uint8_t*>& targetRows, MovePixel&& move) {
  for (int top = 0; top < height; top += kTile) {
    for (int left = 0; left < width; left += kTile) {
      // Tiles at the edges are cut short: a width of 100 gives columns 0-63 and 64-99.
      const int bottom = std::min(top + kTile, height);
      const int right = std::min(left + kTile, width);
      for (int y = top; y < bottom; ++y) {
        std::uint8_t* out = targetRows[static_cast<std::size_t>(y)];
        for (int x = left; x < right; ++x) {
          const int sx = m.ax * x + m.ay * y + m.cx;
          const int sy = m.bx * x + m.by * y + m.cy;
          move(out, x, sourceRows[static_cast<std::size_t>(sy)], sx);
        }
      }
    }
  }
}

template <int Bytes>
void moveWholePixels(const Mapping& m, int width, int height,
                     const std::vector<const std::uint8_t*>& sourceRows,
                     const std::vector<std::uint8_t*>& targetRows) {
  moveInTiles(m, width, height, sourceRows, targetRows,
              [](std::uint8_t* out, int x, const std::uint8_t* in, int sx) {
                std::memcpy(out + x * Bytes, in + sx * Bytes, Bytes);
              });
}

}  // namespace

Orientation orientationOf(int tagValue) {
  return tagValue >= 1 && tagValue <= 8 ? static_cast<Orientation>(tagValue) : Orientation::Upright;
}

void applyOrientation(Bitmap& bitmap, Orientation orientation) {
  if (orientation == Orientation::Upright || bitmap.isEmpty()) return;
  const Bitmap& source = bitmap;
  const int w = source.width();
  const int h = source.height();
  Bitmap target;
  if (source.pixelFormat() == PixelFormat::FormatCustom) {
    // bitsPerPixelOf gives 0 for this layout, so the depth and masks have to be passed on
    // explicitly.
    target.setMaskedLayout(source.bitsPerPixel(), source.channelMasks());
  } else {
    target.setPixelFormat(source.pixelFormat());
    target.setPalette(source.palette());
  }
  if (swapsSides(orientation)) {
    target.setSize(h, w);
  } else {
    target.setSize(w, h);
  }
  std::vector<const std::uint8_t*> sourceRows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) sourceRows[static_cast<std::size_t>(y)] = source.row(y);
  std::vector<std::uint8_t*> targetRows(static_cast<std::size_t>(target.height()));
  for (int y = 0; y < target.height(); ++y) targetRows[static_cast<std::size_t>(y)] = target.row(y);

  // Built from the source's size, while the loops run over the target's, whose sides may be
  // swapped.
  const Mapping m = mappingOf(orientation, w, h);
  const int bits = source.bitsPerPixel();
  switch (bits) {
    case 8:
      moveWholePixels<1>(m, target.width(), target.height(), sourceRows, targetRows);
      break;
    case 16:
      moveWholePixels<2>(m, target.width(), target.height(), sourceRows, targetRows);
      break;
    case 24:
      moveWholePixels<3>(m, target.width(), target.height(), sourceRows, targetRows);
      break;
    case 32:
      moveWholePixels<4>(m, target.width(), target.height(), sourceRows, targetRows);
      break;
    default:
      moveInTiles(m, target.width(), target.height(), sourceRows, targetRows,
                  [bits](std::uint8_t* out, int x, const std::uint8_t* in, int sx) {
                    setIndexAt(out, x, bits, paletteIndexAt(in, sx, bits));
                  });
  }
  target.setMetadata(source.metadata());
  target.setTransparent(source.transparent());
  target.setTransparentColour(source.transparentColourIsAutomatic() ? kAutomaticTransparentColour
                                                                    : source.transparentColour());
  // source refers to bitmap, so every read through it or the row pointers must come before this
  // move. An exception thrown earlier leaves bitmap as it was.
  bitmap = std::move(target);
}

}  // namespace pixmend
