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

// Replaces the content of bitmap by a width x height resample in the mode.
// A mode outside 0-4 (no mode chosen) calls no engine: the bitmap is only
// resized, old pixels in the top-left corner, the rest white. Throws
// ResampleError, leaving bitmap unchanged, when the engine fails. An engine
// gives Format24Bit, or Format32BitAlpha with straight alpha for a picture
// whose layout carries alpha (see carriesAlpha); that stays so even where
// every result pixel is opaque (dropOpaqueAlpha makes it 24-bit).
void resampleBitmap(Bitmap& bitmap, int mode, int width, int height);

}  // namespace pixmend
