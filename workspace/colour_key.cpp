/*
 * Carries a bitmap's transparency setting over to its resampled copy.
 */
#include "workspace/colour_key.h"

namespace pixmend {

void keepColourKey(const Bitmap& source, Bitmap& resampled) {
  if (!source.transparent()) return;
  resampled.setTransparent(true);
  // An automatic key stays automatic instead of becoming a fixed colour.
  resampled.setTransparentColour(source.transparentColourIsAutomatic()
                                     ? kAutomaticTransparentColour
                                     : source.transparentColour());
}

}  // namespace pixmend
