#pragma once

#include "core/bitmap.h"
#include "resample/resample_bitmap.h"

namespace pixmend {

// The scale that fits an image into an area keeping its proportions; 1.0
// when any extent is 0 (an empty area, such as a minimised window's).
double fitScale(int areaWidth, int areaHeight, int imageWidth, int imageHeight);

// What fitting needs from the window: the preview area's client size and the
// two settings that steer it.
struct FitSettings {
  int areaWidth = 0;
  int areaHeight = 0;
  bool zoom = false;            // a smaller image may be enlarged to fill the area
  bool reduceOriginal = false;  // a reduction also replaces the document's original
};

// Fits bitmap into the preview area. Returns whether it was resampled. When
// it was reduced and reduceOriginal is set, original (if given) receives a
// copy of the result. Throws ResampleError as resampleBitmap does.
bool fitToView(Bitmap& bitmap, int mode, const FitSettings& settings, Bitmap* original = nullptr);

}  // namespace pixmend
