#pragma once

#include "core/bitmap.h"

namespace pixmend {

// The eight ways a camera may store a picture, by the value of the EXIF (and
// TIFF) Orientation tag: how the stored rows must be moved to stand upright.
enum class Orientation : int {
  Upright = 1,         // as stored
  MirroredAcross = 2,  // mirror left to right
  UpsideDown = 3,      // turn 180 degrees
  MirroredDown = 4,    // mirror top to bottom
  Transposed = 5,      // mirror along the top-left to bottom-right diagonal
  TurnedLeft = 6,      // turn 90 degrees clockwise to stand upright
  Transversed = 7,     // mirror along the top-right to bottom-left diagonal
  TurnedRight = 8,     // turn 90 degrees anticlockwise to stand upright
};

// The orientation of a tag value; values outside 1-8 mean Upright.
Orientation orientationOf(int tagValue);

// Moves the pixels of bitmap so that a picture stored with `orientation`
// stands upright: exact moves, no resampling; layout, palette, transparency
// and metadata are kept, and the four transposing orientations swap width and
// height. Upright leaves bitmap as it is.
void applyOrientation(Bitmap& bitmap, Orientation orientation);

}  // namespace pixmend
