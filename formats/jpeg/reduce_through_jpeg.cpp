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
  const std::vector<std::uint8_t> stream = compressJpeg(bitmap, 100, false);
  return readJpegData(stream, true);
}

}  // namespace pixmend
