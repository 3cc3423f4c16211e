#pragma once

#include <optional>

#include "core/bitmap.h"
#include "resample/resample_bitmap.h"

namespace pixmend {

// The scale that fits an image into an area keeping its proportions; 1.0
// when any extent is 0 (an empty area, such as a minimised window's).
double fitScale(int areaWidth, int areaHeight, int imageWidth, int imageHeight);

// What a fit fills of the preview area.
enum class FitTarget {
  Area,           // the whole area, keeping proportions; a smaller image stays as it is
  AreaEnlarging,  // the whole area, a smaller image enlarged to fill it
  Width,          // the area's width, the height following; enlarging or not
  Height,         // the area's height, the width following; enlarging or not
};

// The fit of the view: the area, enlarged into only when zoom allows it.
constexpr FitTarget viewFitTarget(bool zoom) {
  return zoom ? FitTarget::AreaEnlarging : FitTarget::Area;
}

// A fitted picture and whether fitting reduced it, which is when a caller
// may keep the smaller picture as the document's new original.
struct Fitted {
  Bitmap image;
  bool reduced = false;
};

// The size a fit gives a picture, and whether it is reduced (see fitAxis).
struct FitSize {
  int width = 0;
  int height = 0;
  bool reduced = false;
};

// The size fitAxis gives a picture of imageWidth x imageHeight; nothing when
// it leaves the picture as it is.
std::optional<FitSize> fitSize(int imageWidth, int imageHeight, FitTarget target, int areaWidth,
                               int areaHeight);

// Fits source to the target of an areaWidth x areaHeight area in the
// resample mode. A fit to the area leaves an image of the area's size, an
// empty area and (for Area) a smaller image as they are: the result then
// shares source's pixels. Width and Height always resample. No extent of the
// result falls below 1 pixel. Reduced means a scale below 1 for the area,
// and a result narrower than source for Width and Height. Throws
// ResampleError as resampleBitmap does.
Fitted fitAxis(const Bitmap& source, int mode, FitTarget target, int areaWidth, int areaHeight);

// The view's fit of source into the area (viewFitTarget of zoom).
Fitted fitToView(const Bitmap& source, int mode, int areaWidth, int areaHeight, bool zoom);

}  // namespace pixmend
