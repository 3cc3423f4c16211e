#pragma once

#include "core/bitmap.h"
#include "core/error.h"

namespace pixmend {

inline constexpr const char* kResampleFailedMessage =
    "対象の画像サイズが大きすぎます。\r\n申し訳ありませんが縮小できません。";

// An engine failed; the bitmap being resampled is unchanged. The window shows
// the message in an error box and goes on.
class ResampleError : public Error {
 public:
  ResampleError() : Error(kResampleFailedMessage) {}
};

// Resample modes: 0 is the bilinear area average, 1-4 the filtered engine
// with entries 1-4 of the filter table (Mitchell, Lanczos3, B-Spline, Bell).
inline constexpr int kResampleModeCount = 5;

// The scale that fits an image into an area keeping its proportions; 1.0
// when any extent is 0 (an empty area, such as a minimised window's).
double fitScale(int areaWidth, int areaHeight, int imageWidth, int imageHeight);

// Replaces the content of bitmap by a width x height resample in the mode.
// A mode outside 0-4 (no mode chosen) calls no engine: the bitmap is only
// resized, old pixels in the top-left corner, the rest white. Throws
// ResampleError, leaving bitmap unchanged, when the engine fails.
void resampleBitmap(Bitmap& bitmap, int mode, int width, int height);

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
