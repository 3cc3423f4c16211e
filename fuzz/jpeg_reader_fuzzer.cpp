// Feeds arbitrary bytes to the JPEG read path around libjpeg-turbo; the last byte chooses quantized
// output.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pixmend::fuzz::runFuzzInput(pixmend::fuzz::feedJpegReader, data, size);
}
