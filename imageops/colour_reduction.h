#pragma once

#include "core/bitmap.h"
#include "core/error.h"

namespace pixmend {

// The reduction methods, by the item of the settings page's radio group.
enum ReduceColorMode : int {
  kReduceThroughJpeg = 0,   // JPEG round trip with libjpeg's quantizer
  kReduceFixedPalette = 1,  // ConvertToHalfTone
  kReduceAdaptive = 2,      // ConvertTrueColorTo8BitRGBLow
};

inline constexpr const char* kReductionFailedMessage =
    "対象の画像サイズが大きすぎます。\r\n申し訳ありませんが減色できません。";

// Raised when the JPEG round trip fails; the display image is unchanged.
class ColourReductionError : public Error {
 public:
  ColourReductionError() : Error(kReductionFailedMessage) {}
};

// The pixel work of the 256-colour command: reduces display by the method.
// Any other method value changes nothing. The palette is made of the
// picture's own levels, so its metadata (the colour profile) stays. The JPEG round trip leaves an
// 8-bit image as it is and turns its failures into ColourReductionError;
// the other methods let their errors pass and leave display unchanged.
// A picture with alpha keeps its transparency as one entry with alpha 0,
// which every pixel with alpha below 128 takes; the others are reduced by
// their own colour, as an opaque picture is (a pixel with alpha 128-254
// becomes opaque in its colour, since a palette holds no partial alpha and
// its colour is what the picture shows most of). An opaque picture takes
// the plain path untouched.
void reduceColours(Bitmap& display, int method);

}  // namespace pixmend
