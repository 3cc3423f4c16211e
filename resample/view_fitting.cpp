#include "resample/view_fitting.h"

#include <algorithm>
#include <optional>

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

std::optional<FitSize> fitSize(int imageWidth, int imageHeight, FitTarget target, int areaWidth,
                               int areaHeight) {
  FitSize size;
  switch (target) {
    case FitTarget::Area:
    case FitTarget::AreaEnlarging: {
      const double scale = fitScale(areaWidth, areaHeight, imageWidth, imageHeight);
      if (scale == 1.0 || (scale > 1.0 && target == FitTarget::Area)) return std::nullopt;
      size.width = atLeastOne(imageWidth * scale);
      size.height = atLeastOne(imageHeight * scale);
      size.reduced = scale < 1.0;
      break;
    }
    case FitTarget::Width:
    case FitTarget::Height: {
      // The axis fitted takes the area's extent, the other follows the
      // proportions; either way only a narrower picture counts as reduced.
      const bool byWidth = target == FitTarget::Width;
      const int along = std::max(byWidth ? areaWidth : areaHeight, 1);
      const double ratio = byWidth ? static_cast<double>(imageHeight) / imageWidth
                                   : static_cast<double>(imageWidth) / imageHeight;
      const int across = atLeastOne(along * ratio);
      size.width = byWidth ? along : across;
      size.height = byWidth ? across : along;
      size.reduced = size.width < imageWidth;
      break;
    }
  }
  return size;
}

Fitted fitAxis(const Bitmap& source, int mode, FitTarget target, int areaWidth, int areaHeight) {
  const std::optional<FitSize> size =
      fitSize(source.width(), source.height(), target, areaWidth, areaHeight);
  if (!size.has_value()) return {source, false};
  Fitted fitted{source, size->reduced};
  resampleBitmap(fitted.image, mode, size->width, size->height);
  return fitted;
}

Fitted fitToView(const Bitmap& source, int mode, int areaWidth, int areaHeight, bool zoom) {
  return fitAxis(source, mode, viewFitTarget(zoom), areaWidth, areaHeight);
}

}  // namespace pixmend
