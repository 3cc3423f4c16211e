#pragma once

#include "core/bitmap.h"

namespace pixmend {

// A rectangle in pixels; right and bottom lie just outside it.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A drawing surface onto a Bitmap's pixels. Drawing keeps the target's
// layout: colours are written in it (the nearest palette entry for an indexed
// target), and whatever falls outside the target is cut off. Stretching takes
// the nearest source pixel, with no smoothing.
class Canvas {
 public:
  explicit Canvas(Bitmap& target) : target_(&target) {}

  Bitmap& bitmap() const { return *target_; }

  // Draws source unscaled with its top-left corner at (x, y).
  void draw(int x, int y, const Bitmap& source);
  // Draws source stretched into destination.
  void stretchDraw(const Rect& destination, const Bitmap& source);
  void fillRect(const Rect& rect, ColourValue colour);
  // Copies sourceRect of another canvas's bitmap, stretched into destination.
  void copyRect(const Rect& destination, const Canvas& source, const Rect& sourceRect);

 private:
  Bitmap* target_;
};

}  // namespace pixmend
