// Feeds arbitrary bytes to the JPEG read path: our error manager, memory
// source and row handling around libjpeg-turbo. A read either succeeds or
// fails with the program's error. The last input byte chooses quantized
// output, so one corpus covers both decoding paths.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/error.h"
#include "formats/jpeg/jpeg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::span<const std::uint8_t> stream(data, size - 1);
  const bool quantized = (data[size - 1] & 1) != 0;
  try {
    // Keep libjpeg's whole-image buffers (progressive files, the two-pass
    // quantizer) within the fuzzer's memory limit.
    const pixmend::JpegHeader header = pixmend::readJpegHeader(stream);
    if (static_cast<std::int64_t>(header.width) * header.height > (std::int64_t{1} << 22)) return 0;
    pixmend::Bitmap bitmap = pixmend::readJpegData(stream, quantized);
    volatile std::uint32_t sink = 0;
    if (!bitmap.isEmpty()) sink = sink + bitmap.pixel(bitmap.width() - 1, bitmap.height() - 1);
  } catch (const pixmend::Error&) {
  }
  return 0;
}
