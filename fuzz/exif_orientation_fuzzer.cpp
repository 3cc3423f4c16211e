// Feeds arbitrary bytes, as a JPEG file's EXIF segment, to the orientation reading around libexif.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pixmend::fuzz::runFuzzInput(pixmend::fuzz::feedExifOrientation, data, size);
}
