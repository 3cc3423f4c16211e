#include "core/orientation.h"

#include <cstring>
#include <utility>

namespace pixmend {

namespace {

// The source pixel of target pixel (x, y) for a source of width w and
// height h.
std::pair<int, int> sourceOf(Orientation orientation, int x, int y, int w, int h) {
  switch (orientation) {
    case Orientation::MirroredAcross:
      return {w - 1 - x, y};
    case Orientation::UpsideDown:
      return {w - 1 - x, h - 1 - y};
    case Orientation::MirroredDown:
      return {x, h - 1 - y};
    case Orientation::Transposed:
      return {y, x};
    case Orientation::TurnedLeft:
      return {y, h - 1 - x};
    case Orientation::Transversed:
      return {w - 1 - y, h - 1 - x};
    case Orientation::TurnedRight:
      return {w - 1 - y, x};
    case Orientation::Upright:
      break;
  }
  return {x, y};
}

bool swapsSides(Orientation orientation) { return static_cast<int>(orientation) >= 5; }

unsigned indexAt(const std::uint8_t* row, int x, int bits) {
  const int bit = x * bits;
  return row[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
}

void setIndexAt(std::uint8_t* row, int x, int bits, unsigned index) {
  const int bit = x * bits;
  const int shift = 8 - bits - bit % 8;
  const unsigned mask = ((1u << bits) - 1) << shift;
  row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~mask) | index << shift);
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
  const int bits = source.bitsPerPixel();
  const int bytes = bits / 8;
  for (int y = 0; y < target.height(); ++y) {
    std::uint8_t* out = target.row(y);
    for (int x = 0; x < target.width(); ++x) {
      const auto [sx, sy] = sourceOf(orientation, x, y, w, h);
      const std::uint8_t* in = source.row(sy);
      if (bits >= 8) {
        std::memcpy(out + x * bytes, in + sx * bytes, static_cast<std::size_t>(bytes));
      } else {
        setIndexAt(out, x, bits, indexAt(in, sx, bits));
      }
    }
  }
  target.setTransparent(source.transparent());
  target.setTransparentColour(source.transparentColourIsAutomatic() ? kAutomaticTransparentColour
                                                                    : source.transparentColour());
  bitmap = std::move(target);
}

}  // namespace pixmend
