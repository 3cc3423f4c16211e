#pragma once

#include "core/bitmap.h"
#include "formats/png/png_object.h"

namespace pixmend {

// The picture of a read PNG stream with its animation, when the stream is an
// animated PNG (an acTL chunk before the image data): every frame composited
// on the canvas as its fcTL says (dispose and blend operations, delays,
// number of plays). `still` is the stream's default image as toBitmap() gives
// it; a stream without acTL returns it untouched.
//
// When the first fcTL stands before IDAT, the default image is the first
// frame; otherwise the default image is only for programs that know no
// animation, and the picture returned is the first frame of the animation.
// Frames are in the alpha layout, or Format24Bit when every frame is opaque.
//
// The frames together are held to the pixel limit: a stream whose frames
// would take more fails with OutOfMemoryError before any frame is decoded.
// Damaged animation chunks (a frame outside the canvas, sequence numbers out
// of order, a frame without data, data that does not inflate) give `still`,
// as a reader that knows no animation would show the file.
Bitmap withPngAnimation(const TPNGObject& png, Bitmap still);

// The first frame of the animated PNG stream read into png, decoded alone:
// its default image, when that is the animation's first frame. An empty
// picture for a still, a damaged animation, or one whose first frame has
// data of its own (fdAT).
Bitmap firstPngFrameOf(const TPNGObject& png);

}  // namespace pixmend
