#pragma once

// The image data of one frame in file form: the minimum code size byte, the
// LZW code stream in data sub-blocks, and the block terminator.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixmend {

class TGIFEncoder {
 public:
  // bits is the bitsForColours of the frame's table and colourCount its
  // entry count; every pixel index must lie below colourCount.
  static void encode(const std::uint8_t* pixels, std::size_t count, int bits, int colourCount,
                     std::vector<std::uint8_t>& out);
};

}  // namespace pixmend
