#pragma once

namespace pixmend {

// Where a picture larger than the preview area is seen from: the picture's
// pixel shown at the area's top-left corner. (0, 0) shows the picture from
// its top-left, as a picture that fits is always shown.
struct PanOffset {
  int x = 0;
  int y = 0;
  friend bool operator==(const PanOffset&, const PanOffset&) = default;
};

// The sizes a pan is kept within: the picture's and the preview area's.
struct PanExtent {
  int imageWidth = 0;
  int imageHeight = 0;
  int viewWidth = 0;
  int viewHeight = 0;
};

// Keeps offset on the picture: each coordinate from 0 to how far the picture
// overhangs the area on that axis (0 where it fits), so the area never shows
// anything past the picture's right or bottom edge.
PanOffset clampPan(PanOffset offset, const PanExtent& extent);

// Scrolls by a wheel turn of (stepX, stepY) pixels, positive toward the
// picture's right and bottom, clamped. A picture that overhangs only
// sideways scrolls sideways under the vertical wheel too, since most wheels
// turn only one way.
PanOffset scrollPan(PanOffset offset, int stepX, int stepY, const PanExtent& extent);

}  // namespace pixmend
