#pragma once

#include <functional>

#include "core/bitmap.h"

namespace pixmend {

// An operation on one still picture, as the engines give it.
using FrameOperation = std::function<Bitmap(const Bitmap&)>;

// op applied to every frame of picture, each given as a still: the result
// keeps the frames' delays and the loop count, and is its own first frame,
// carrying the rest. A still gives op(picture), as before animations. The
// frames run one after the other: the engines already share the processors
// among the rows of one frame. What op throws, for any frame, goes through
// and leaves picture as it was.
Bitmap mapFrames(const Bitmap& picture, const FrameOperation& op);

// The picture of frame index (counted from 0) as a still that keeps the
// whole picture's metadata (colour profile, EXIF); picture itself, without
// its frames, for index 0 or a still.
Bitmap stillFrame(const Bitmap& picture, int index);

// picture resampled to width x height in the resample mode, every frame of
// an animated one.
Bitmap resampledFrames(const Bitmap& picture, int mode, int width, int height);

}  // namespace pixmend
