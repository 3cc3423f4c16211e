// Feeds arbitrary bytes to the GIF reader; a read either succeeds or fails
// with the program's error. A result is converted and written again, so the
// writer sees whatever the reader can produce.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/error.h"
#include "formats/gif/gif_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pixmend::TGIFImage image;
  // Small frames keep each run fast; the limit itself is tested elsewhere.
  image.setPixelLimit(std::uint64_t{1} << 18);
  try {
    image.loadFromBytes(std::span(data, size));
    const auto& header = image.header();
    if (std::uint64_t{header.screenWidth} * header.screenHeight > (std::uint64_t{1} << 18)) return 0;
    const pixmend::Bitmap bitmap = image.toBitmap();
    pixmend::TGIFImage writer;
    writer.importBitmap(bitmap);
    volatile std::size_t sink = writer.saveToBytes().size();
    (void)sink;
  } catch (const pixmend::Error&) {
  }
  return 0;
}
