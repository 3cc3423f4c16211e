#include "core/compressed_picture.h"

#include <zstd.h>

#include <cstring>

#include "core/error.h"

namespace pixmend {

CompressedPicture::CompressedPicture(const Bitmap& picture)
    : width_(picture.width()),
      height_(picture.height()),
      format_(picture.pixelFormat()),
      bitsPerPixel_(picture.bitsPerPixel()),
      masks_(picture.channelMasks()),
      palette_(picture.palette()),
      transparent_(picture.transparent()),
      transparentColour_(picture.transparentColourIsAutomatic() ? kAutomaticTransparentColour
                                                                : picture.transparentColour()),
      metadata_(picture.metadata()) {
  if (picture.isEmpty()) return;
  // Rows lie bottom-up in one block: the last row starts it.
  const std::uint8_t* block = picture.row(height_ - 1);
  const std::size_t size = picture.pixelBytes();
  bytes_.resize(ZSTD_compressBound(size));
  const std::size_t written = ZSTD_compress(bytes_.data(), bytes_.size(), block, size, 1);
  if (ZSTD_isError(written) != 0) throw Error(ZSTD_getErrorName(written));
  bytes_.resize(written);
  bytes_.shrink_to_fit();
}

Bitmap CompressedPicture::restore() const {
  Bitmap picture;
  if (isEmpty()) return picture;
  if (format_ == PixelFormat::FormatCustom) {
    picture.setMaskedLayout(bitsPerPixel_, masks_);
  } else {
    picture.setPixelFormat(format_);
  }
  picture.setPalette(palette_);
  picture.setSizeForOverwrite(width_, height_);
  std::uint8_t* block = picture.row(height_ - 1);
  const std::size_t size = picture.pixelBytes();
  const std::size_t read = ZSTD_decompress(block, size, bytes_.data(), bytes_.size());
  if (ZSTD_isError(read) != 0 || read != size) throw Error("compressed picture damaged");
  picture.setTransparent(transparent_);
  picture.setTransparentColour(transparentColour_);
  picture.setMetadata(metadata_);
  return picture;
}

}  // namespace pixmend
