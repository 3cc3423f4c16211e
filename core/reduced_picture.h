#pragma once

#include <functional>

#include "core/bitmap.h"

namespace pixmend {

// A picture's size in pixels, upright.
struct PixelExtent {
  int width = 0;
  int height = 0;
  bool operator==(const PixelExtent&) const = default;
};

// For a picture of the given upright size, the least size a reduced decode
// of it must still have: the size it will be shown at.
using LeastExtent = std::function<PixelExtent(PixelExtent full)>;

// A picture decoded smaller than it is, upright, and the size it has when
// decoded whole. The picture is empty when the decoder could not make it at
// least twice smaller while keeping the least size.
struct ReducedPicture {
  Bitmap picture;
  PixelExtent full;
};

}  // namespace pixmend
