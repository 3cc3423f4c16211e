/*
 * Maps a setting's value to a backdrop and gives the backdrop's colour at a picture pixel.
 */
#include "workspace/transparency_backdrop.h"

namespace pixmend {

TransparencyBackdrop backdropOf(int transparencyDisplay) {
  switch (transparencyDisplay) {
    case static_cast<int>(TransparencyBackdrop::White):
      return TransparencyBackdrop::White;
    case static_cast<int>(TransparencyBackdrop::Black):
      return TransparencyBackdrop::Black;
    default:
      return TransparencyBackdrop::Checkerboard;
  }
}

ColourValue backdropColourAt(TransparencyBackdrop backdrop, int x, int y) {
  switch (backdrop) {
    case TransparencyBackdrop::White:
      return kWhite;
    case TransparencyBackdrop::Black:
      return kBlack;
    case TransparencyBackdrop::Checkerboard:
      break;
  }
  // The square's column and row are added and tested for oddness: (8, 0) gives 1 + 0, dark; (8, 8)
  // gives 1 + 1, light.
  const bool dark = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 != 0;
  return dark ? kCheckerDark : kCheckerLight;
}

}  // namespace pixmend
