// Feeds arbitrary bytes, as an embedded ICC profile, to the colour engine; a profile that opens
// converts pictures to sRGB and back into it.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pixmend::fuzz::runFuzzInput(pixmend::fuzz::feedIccProfile, data, size);
}
