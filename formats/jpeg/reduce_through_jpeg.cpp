#include "formats/jpeg/reduce_through_jpeg.h"

#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"

namespace pixmend {

Bitmap reduceThroughJpeg(const Bitmap& bitmap) {
  if (bitmap.isEmpty()) {
    Bitmap empty;
    empty.setPixelFormat(PixelFormat::Format8Bit);
    return empty;
  }
  // Only the pixels go through the stream; the picture keeps its own
  // profile, EXIF and XMP as they were.
  Bitmap pixels = bitmap;
  pixels.setMetadata(nullptr);
  const std::vector<std::uint8_t> stream = compressJpeg(pixels, 100, false);
  Bitmap reduced = readJpegData(stream, true);
  reduced.setMetadata(bitmap.metadata());
  return reduced;
}

}  // namespace pixmend
