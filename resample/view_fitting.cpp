#include "resample/view_fitting.h"

#include <algorithm>

namespace pixmend {

double fitScale(int areaWidth, int areaHeight, int imageWidth, int imageHeight) {
  if (areaWidth <= 0 || areaHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return 1.0;
  return std::min(static_cast<double>(areaWidth) / imageWidth,
                  static_cast<double>(areaHeight) / imageHeight);
}

bool fitToView(Bitmap& bitmap, int mode, const FitSettings& settings, Bitmap* original) {
  const double scale =
      fitScale(settings.areaWidth, settings.areaHeight, bitmap.width(), bitmap.height());
  if (scale == 1.0) return false;
  if (scale > 1.0 && !settings.zoom) return false;
  // A picture thinner than one pixel in the area keeps one pixel rather than
  // asking the engines for an empty image.
  const int width = std::max(1, static_cast<int>(bitmap.width() * scale));
  const int height = std::max(1, static_cast<int>(bitmap.height() * scale));
  resampleBitmap(bitmap, mode, width, height);
  if (scale < 1.0 && settings.reduceOriginal && original != nullptr) original->copyFrom(bitmap);
  return true;
}

}  // namespace pixmend
