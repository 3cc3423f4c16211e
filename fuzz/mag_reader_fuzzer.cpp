// Feeds arbitrary bytes to the MAG reader; a read either succeeds or fails
// with the program's error, and a result's pixels stay readable.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/error.h"
#include "formats/mag/mag_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pixmend::TMAGImage image;
  image.setPixelLimit(std::uint64_t{1} << 18);
  try {
    image.loadFromBytes(std::span(data, size));
    pixmend::Bitmap bitmap = image.toBitmap();
    bitmap.setPixelFormat(pixmend::PixelFormat::Format24Bit);
    volatile std::uint8_t sink = bitmap.row(bitmap.height() - 1)[0];
    (void)sink;
  } catch (const pixmend::Error&) {
  }
  return 0;
}
