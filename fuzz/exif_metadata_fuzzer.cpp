// Feeds arbitrary bytes, as a picture's EXIF block, to the photo details and
// to saving the block again through libexif.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pixmend::fuzz::runFuzzInput(pixmend::fuzz::feedExifMetadata, data, size);
}
