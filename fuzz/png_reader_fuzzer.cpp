// Feeds arbitrary bytes to the PNG reader; a result is written and read back, which must give the
// same pixels.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pixmend::fuzz::runFuzzInput(pixmend::fuzz::feedPngReader, data, size);
}
