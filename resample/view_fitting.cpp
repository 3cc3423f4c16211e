#include "resample/view_fitting.h"

#include <algorithm>

namespace pixmend {

double fitScale(int areaWidth, int areaHeight, int imageWidth, int imageHeight) {
  if (areaWidth <= 0 || areaHeight <= 0 || imageWidth <= 0 || imageHeight <= 0) return 1.0;
  return std::min(static_cast<double>(areaWidth) / imageWidth,
                  static_cast<double>(areaHeight) / imageHeight);
}

namespace {

// A picture thinner than one pixel in the area keeps one pixel rather than
// asking the engines for an empty image.
int atLeastOne(double extent) { return std::max(1, static_cast<int>(extent)); }

}  // namespace

Fitted fitAxis(const Bitmap& source, int mode, FitTarget target, int areaWidth, int areaHeight) {
  int width = 0;
  int height = 0;
  bool reduced = false;
  switch (target) {
    case FitTarget::Area:
    case FitTarget::AreaEnlarging: {
      const double scale = fitScale(areaWidth, areaHeight, source.width(), source.height());
      if (scale == 1.0 || (scale > 1.0 && target == FitTarget::Area)) return {source, false};
      width = atLeastOne(source.width() * scale);
      height = atLeastOne(source.height() * scale);
      reduced = scale < 1.0;
      break;
    }
    case FitTarget::Width:
    case FitTarget::Height: {
      // The axis fitted takes the area's extent, the other follows the
      // proportions; either way only a narrower picture counts as reduced.
      const bool byWidth = target == FitTarget::Width;
      const int along = std::max(byWidth ? areaWidth : areaHeight, 1);
      const double ratio = byWidth ? static_cast<double>(source.height()) / source.width()
                                   : static_cast<double>(source.width()) / source.height();
      const int across = atLeastOne(along * ratio);
      width = byWidth ? along : across;
      height = byWidth ? across : along;
      reduced = width < source.width();
      break;
    }
  }
  Fitted fitted{source, reduced};
  resampleBitmap(fitted.image, mode, width, height);
  return fitted;
}

Fitted fitToView(const Bitmap& source, int mode, int areaWidth, int areaHeight, bool zoom) {
  return fitAxis(source, mode, viewFitTarget(zoom), areaWidth, areaHeight);
}

}  // namespace pixmend
