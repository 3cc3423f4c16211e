/*
 * Moves a picture's pan offset and limits it on each axis separately.
 */
#include "workspace/view_pan.h"

#include <algorithm>
#include <utility>

namespace pixmend {
namespace {

int clampAxis(int offset, int image, int view) {
  // A 500-pixel image in a 300-pixel view allows 0 to 200; max() keeps the upper bound from
  // falling below 0, as std::clamp requires.
  return std::clamp(offset, 0, std::max(image - view, 0));
}

}  // namespace

PanOffset clampPan(PanOffset offset, const PanExtent& extent) {
  return {clampAxis(offset.x, extent.imageWidth, extent.viewWidth),
          clampAxis(offset.y, extent.imageHeight, extent.viewHeight)};
}

PanOffset scrollPan(PanOffset offset, int stepX, int stepY, const PanExtent& extent) {
  const bool overhangsSideways = extent.imageWidth > extent.viewWidth;
  const bool overhangsDown = extent.imageHeight > extent.viewHeight;
  if (stepX == 0 && overhangsSideways && !overhangsDown) std::swap(stepX, stepY);
  return clampPan({offset.x + stepX, offset.y + stepY}, extent);
}

}  // namespace pixmend
