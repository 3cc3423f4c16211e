#pragma once

// The GIF encoder's code stream made the plain way: the dictionary in the
// 8009-slot table itself, codes packed a byte at a time. The encoder's faster
// layout is checked against it byte for byte.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixmend::test {

// What TGIFEncoder::encode appends for these pixel indices: the minimum code
// size byte, the code stream in sub-blocks, the terminator.
std::vector<std::uint8_t> referenceGifImageData(const std::uint8_t* pixels, std::size_t count,
                                                int bits);

// The plain table's first probe of a key (prefix * 256 + pixel) and its probe
// cycle (0 or 1; slot 0 lies on none and reports the one it leads into).
int referenceFirstProbe(std::uint32_t key);
int referenceProbeCycle(int slot);

}  // namespace pixmend::test
