#pragma once

#include "core/bitmap.h"
#include "resample/view_fitting.h"

namespace pixmend {

// fitAxis of source, and of each frame of an animated source, every frame
// keeping its colour key; reduced as for the first frame (the frames share
// one size). Throws ResampleError as fitAxis does.
Fitted fitEveryFrame(const Bitmap& source, int mode, FitTarget target, int areaWidth,
                     int areaHeight);

}  // namespace pixmend
