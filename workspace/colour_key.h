#pragma once

#include "core/bitmap.h"

namespace pixmend {

// A colour key belongs to the picture, not to its size: a resampled copy
// keeps source's, so that the window still draws those pixels as
// transparent. Nothing when source has none.
void keepColourKey(const Bitmap& source, Bitmap& resampled);

}  // namespace pixmend
