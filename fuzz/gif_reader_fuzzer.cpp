// Feeds arbitrary bytes to the GIF reader; a result is converted and written again.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pixmend::fuzz::runFuzzInput(pixmend::fuzz::feedGifReader, data, size);
}
