#pragma once

#include <span>

#include "core/pixel_rect.h"

namespace pixmend {

// The shapes a crop selection can be held to.
enum class AspectShape { Free, Original, OneOne, FourThree, ThreeTwo, SixteenNine };

// The shape a selection keeps, upright or turned (its sides exchanged: 4:3
// turned is 3:4). Free and 1:1 are the same turned; the original's ratio
// turned is the picture's with its sides exchanged.
struct CropAspect {
  AspectShape shape = AspectShape::Free;
  bool turned = false;
  friend bool operator==(const CropAspect&, const CropAspect&) = default;
};

// A ratio width:height; 0:0 for none (a free selection).
struct AspectRatio {
  int width = 0;
  int height = 0;
  bool isFree() const { return width <= 0 || height <= 0; }
  friend bool operator==(const AspectRatio&, const AspectRatio&) = default;
};

// The ratio aspect asks of a pictureWidth x pictureHeight picture.
AspectRatio ratioOf(CropAspect aspect, int pictureWidth, int pictureHeight);
// aspect with its sides exchanged; Free and 1:1 stay as they are.
CropAspect turnedAspect(CropAspect aspect);

// One entry of the aspect box: its caption and the aspect it picks.
struct CropAspectChoice {
  const char* caption;
  CropAspect aspect;
};
// The aspect box's entries, from the top: 自由, 元の比率, 1:1, 4:3, 3:2, 16:9,
// 3:4, 2:3, 9:16.
std::span<const CropAspectChoice> cropAspectChoices();

// Between the display (the original fitted, each axis scaled on its own)
// and the original's pixels, on the grid between pixels. Each point maps to
// the nearest grid point of the other picture (halves away from 0), exactly
// in integers, so the display's whole area maps to the original's whole.
class DisplayMapping {
 public:
  DisplayMapping(int displayWidth, int displayHeight, int originalWidth, int originalHeight);
  int displayWidth() const { return displayWidth_; }
  int displayHeight() const { return displayHeight_; }
  int originalWidth() const { return originalWidth_; }
  int originalHeight() const { return originalHeight_; }
  // A display point, first moved into the display, in the original.
  PixelPoint toOriginal(PixelPoint displayPoint) const;
  // An original point, first moved into the original, on the display.
  PixelPoint toDisplay(PixelPoint originalPoint) const;
  // The rectangle between the mapped corners.
  PixelRect toOriginal(const PixelRect& displayRect) const;
  PixelRect toDisplay(const PixelRect& originalRect) const;

  friend bool operator==(const DisplayMapping&, const DisplayMapping&) = default;

 private:
  int displayWidth_;
  int displayHeight_;
  int originalWidth_;
  int originalHeight_;
};

// The parts of a selection the pointer can take: its eight handles, its
// inside (to move it) or nothing.
enum class CropHandle {
  None,
  Inside,
  TopLeft,
  Top,
  TopRight,
  Right,
  BottomRight,
  Bottom,
  BottomLeft,
  Left,
};

// The handle of rect (on the display) at point: a corner within reach of
// both its sides, else an edge within reach of it along its length, else
// the inside, else None. Corners win over edges, and edges over the inside,
// so a small selection can still be resized.
CropHandle handleAt(const PixelRect& rect, PixelPoint point, int reach);

// The rectangle a user selects on a picture to crop it to, in the picture's
// pixels: drawn by a drag from a point, moved, resized by its handles, always
// inside the picture and of the chosen aspect (to the nearest pixel).
class CropSelection {
 public:
  CropSelection(int pictureWidth, int pictureHeight);

  const PixelRect& rect() const { return rect_; }
  bool isEmpty() const { return rect_.isEmpty(); }
  CropAspect aspect() const { return aspect_; }
  AspectRatio ratio() const { return ratioOf(aspect_, pictureWidth_, pictureHeight_); }

  // A new aspect: a selection is reshaped to the largest rectangle of it
  // centred in the one it was.
  void setAspect(CropAspect aspect);
  // Drops the selection.
  void clear();

  // A new selection drawn from point, empty until dragTo.
  void begin(PixelPoint point);
  // The corner opposite the drag's start follows point: the largest
  // rectangle of the aspect the pointer reaches on either axis, within the
  // picture.
  void dragTo(PixelPoint point);
  // Moves the selection, keeping its size, no further than the picture's edges.
  void moveBy(int dx, int dy);
  // Takes handle (a corner or an edge) for resizeTo; the others take nothing.
  void grab(CropHandle handle);
  // The grabbed handle follows point: a corner as a drag from the opposite
  // corner; an edge moves alone when free, and with an aspect the other
  // sides follow, about the middle of the edge opposite.
  void resizeTo(PixelPoint point);

 private:
  PixelRect fromAnchor(PixelPoint anchor, PixelPoint point) const;
  PixelRect fromEdge(CropHandle edge, PixelPoint point) const;

  int pictureWidth_;
  int pictureHeight_;
  CropAspect aspect_;
  PixelRect rect_;
  PixelPoint anchor_;
  CropHandle grabbed_ = CropHandle::None;
  // The selection as it was when the handle was taken.
  PixelRect grabbedRect_;
};

}  // namespace pixmend
