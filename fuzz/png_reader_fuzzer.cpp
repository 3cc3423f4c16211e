// Feeds arbitrary bytes to the PNG reader; a read either succeeds or fails
// with the program's error. A picture that reads is written again and read
// back, which must give the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/bitmap.h"
#include "core/error.h"
#include "core/pixel_rows.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_encoder.h"

namespace {

std::uint32_t bigEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::vector<std::uint8_t> colours(const pixmend::Bitmap& bitmap) {
  std::vector<std::uint8_t> all;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.width()) * 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    pixmend::decodeRow(bitmap.row(y), bitmap.width(), pixmend::RowLayout::of(bitmap), row.data());
    all.insert(all.end(), row.begin(), row.end());
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Pictures declared larger than 16 million pixels only test the allocator
  // (the header is refused or the block taken unfilled); they are passed
  // over to keep the runs fast.
  if (size >= 24 && std::uint64_t{bigEndian(data + 16)} * bigEndian(data + 20) > (1u << 24))
    return 0;
  pixmend::Bitmap bitmap;
  try {
    bitmap = pixmend::readPngData(std::span(data, size));
  } catch (const pixmend::Error&) {
    return 0;
  }
  volatile std::uint32_t sink = bitmap.transparentColour();
  if (static_cast<std::int64_t>(bitmap.width()) * bitmap.height() <= (1 << 20)) {
    const std::vector<std::uint8_t> file = pixmend::pngFileData(bitmap);
    const pixmend::Bitmap back = pixmend::readPngData(file);
    if (colours(back) != colours(bitmap) || back.pixelFormat() != bitmap.pixelFormat())
      std::abort();
    sink = sink + static_cast<std::uint32_t>(file.size());
  }
  return 0;
}
