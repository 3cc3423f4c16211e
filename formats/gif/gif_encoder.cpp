#include "formats/gif/gif_encoder.h"

#include <algorithm>

#include "formats/gif/gif_model.h"
#include "formats/gif/gif_writer.h"
#include "formats/gif/lzw_encoder.h"

namespace pixmend {

void TGIFEncoder::encode(const std::uint8_t* pixels, std::size_t count, int bits, int colourCount,
                         std::vector<std::uint8_t>& out) {
  if (count > 0 && *std::max_element(pixels, pixels + count) >= colourCount)
    throw GIFException(kGifColorNotInTable);
  // One bit would hold two colours, but the format's smallest code size is 2.
  const int minCodeSize = std::max(bits, 2);
  out.push_back(static_cast<std::uint8_t>(minCodeSize));
  TGIFWriter writer(out);
  GifCodePacker packer(writer);
  TLZWEncoder(minCodeSize, packer).encode(pixels, count);
  packer.finish();
  writer.flush();
  out.push_back(0);
}

}  // namespace pixmend
