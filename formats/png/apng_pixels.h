#pragma once

#include <cstdint>
#include <vector>

#include "core/bitmap.h"

namespace pixmend {

// The pixels of a picture of any layout as blue, green, red, straight alpha
// quadruples, top row first, as the frames of an animated PNG are composited
// and compared: alpha from the alpha layout or the palette entries, and
// pixels of a transparent colour key clear.
std::vector<std::uint8_t> bgraPixelsOf(const Bitmap& picture);

}  // namespace pixmend
