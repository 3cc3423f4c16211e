#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/bitmap.h"
#include "core/pixel_memory.h"

namespace pixmend {

inline constexpr const char* kDamagedCompressedPictureMessage =
    "圧縮して保持した画像が壊れています";

// A picture held in fewer bytes without losing anything: restore() gives back
// a bitmap equal to the one compressed in every respect a caller can see
// (size, layout, masks, palette, transparency, metadata and every pixel
// byte, row padding included). For originals, fitted views and history
// entries that stay in memory while nothing shows them.
//
// The pixel block is cut into strips of whole rows, a fixed number of bytes
// each, that are compressed and restored on the shared thread pool: the
// stored bytes depend on the picture alone, never on the number of threads.
// Copies share the stored bytes, which never change.
//
// Not to be made or restored inside a task of ThreadPool::shared(), which
// would wait for itself.
class CompressedPicture {
 public:
  CompressedPicture() = default;
  explicit CompressedPicture(const Bitmap& picture);

  bool isEmpty() const { return width_ == 0 || height_ == 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat pixelFormat() const { return format_; }
  // The bytes the compressed pixels take.
  std::size_t byteSize() const { return stored_ == nullptr ? 0 : stored_->bytes.size(); }

  // The picture as it was compressed. Fails as out of memory like any bitmap,
  // and with kDamagedCompressedPictureMessage when the stored bytes do not
  // give the pixels back.
  Bitmap restore() const;

 private:
  friend struct CompressedPictureDamage;  // tests that spoil the stored bytes

  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::FormatDevice;
  int bitsPerPixel_ = kDisplayBitsPerPixel;
  ChannelMasks masks_;
  Palette palette_;
  bool transparent_ = false;
  ColourValue transparentColour_ = kAutomaticTransparentColour;
  SharedMetadata metadata_;
  // The strips one after another in the order of the pixel block, each a
  // zstd frame of its own; ends[i] is where strip i ends.
  struct StoredStrips {
    PixelMemory bytes;
    std::vector<std::size_t> ends;
  };
  std::shared_ptr<const StoredStrips> stored_;
};

}  // namespace pixmend
