#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/bitmap.h"

namespace pixmend {

// A picture held in fewer bytes without losing anything: restore() gives back
// a bitmap equal to the one compressed in every respect a caller can see
// (size, layout, masks, palette, transparency, metadata and every pixel
// byte, row padding included). For originals and history entries that stay
// in memory while nothing shows them.
class CompressedPicture {
 public:
  CompressedPicture() = default;
  explicit CompressedPicture(const Bitmap& picture);

  bool isEmpty() const { return width_ == 0 || height_ == 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat pixelFormat() const { return format_; }
  // The bytes the compressed pixels take.
  std::size_t byteSize() const { return bytes_.size(); }

  // The picture as it was compressed. Fails as out of memory like any bitmap.
  Bitmap restore() const;

 private:
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::FormatDevice;
  int bitsPerPixel_ = 0;
  ChannelMasks masks_;
  Palette palette_;
  bool transparent_ = false;
  ColourValue transparentColour_ = kAutomaticTransparentColour;
  SharedMetadata metadata_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pixmend
