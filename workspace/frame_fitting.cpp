/*
 * Fits a picture frame by frame: mapFrames hands each frame to fitAxis, then keepColourKey, and
 * gathers the results.
 */
#include "workspace/frame_fitting.h"

#include <utility>

#include "imageops/animation_ops.h"
#include "workspace/colour_key.h"

namespace pixmend {

Fitted fitEveryFrame(const Bitmap& source, int mode, FitTarget target, int areaWidth,
                     int areaHeight) {
  bool reduced = false;
  bool first = true;
  Bitmap image = mapFrames(source, [&](const Bitmap& frame) {
    Fitted fitted = fitAxis(frame, mode, target, areaWidth, areaHeight);
    keepColourKey(frame, fitted.image);
    // The lambda can return only the image, so the flag leaves through a captured variable.
    if (first) reduced = fitted.reduced;
    first = false;
    return std::move(fitted.image);
  });
  return {std::move(image), reduced};
}

}  // namespace pixmend
