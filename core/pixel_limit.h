#pragma once

#include <cstdint>

namespace pixmend {

// The largest picture, in pixels, a reader agrees to decode. A file is a
// promise of a size; a few bytes can promise gigabytes of canvas, so every
// reader checks the promise against this limit before it allocates anything.
// The default, 2^28, still takes 16384 x 16384.
inline constexpr std::uint64_t kDefaultMaxPixels = std::uint64_t{1} << 28;

// The limit in force for the whole process (pixmend-cli --max-pixels sets it).
std::uint64_t maxPixels();
void setMaxPixels(std::uint64_t pixels);

// Throws OutOfMemoryError when width x height is above the limit; negative
// sizes count as their magnitude.
void checkPixelLimit(std::int64_t width, std::int64_t height);

}  // namespace pixmend
