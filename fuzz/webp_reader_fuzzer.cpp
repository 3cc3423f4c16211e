// Feeds arbitrary bytes to the WebP reader around libwebp; pictures that read are written back
// losslessly and compared.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pixmend::fuzz::runFuzzInput(pixmend::fuzz::feedWebpReader, data, size);
}
