/*
 * Holds the geometry of cropping. ratioOf turns an aspect into a reduced width:height,
 * DisplayMapping carries points and rectangles between the display and the original, and handleAt
 * tells which part of a selection a point takes. CropSelection works in picture pixels: begin sets
 * the anchor that dragTo draws from, and grab stores the rectangle that resizeTo works from, so
 * each must come before its partner. Corner resizes share fromAnchor with dragging, while edges go
 * through fromEdge.
 */
#include "workspace/crop_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "imageops/crop.h"

namespace pixmend {
namespace {

using enum AspectShape;

constexpr CropAspectChoice kChoices[] = {
    {"自由", {Free, false}},     {"元の比率", {Original, false}}, {"1:1", {OneOne, false}},
    {"4:3", {FourThree, false}}, {"3:2", {ThreeTwo, false}},      {"16:9", {SixteenNine, false}},
    {"3:4", {FourThree, true}},  {"2:3", {ThreeTwo, true}},       {"9:16", {SixteenNine, true}},
};

// value, moved into [0, from], scaled by to/from and rounded to the nearest
// whole number, halves up.
int scaled(int value, int from, int to) {
  // A side of no length maps to 0, which also keeps the division below from dividing by 0.
  if (from <= 0) return 0;
  const std::int64_t v = std::clamp(value, 0, from);
  // Adding from to the doubled product is adding one half before the division cuts off: 5 of 10
  // scaled to 3 is (30 + 10) / 20 = 2, for 1.5. The 64-bit v keeps the product from overflowing an
  // int.
  return static_cast<int>((2 * v * to + from) / (2 * std::int64_t{from}));
}

int rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

AspectRatio ratioOf(CropAspect aspect, int pictureWidth, int pictureHeight) {
  AspectRatio ratio;
  switch (aspect.shape) {
    case Free:
      return {};
    case Original:
      // A picture without area gives a free ratio, and the gcd below is then at least 1.
      if (pictureWidth <= 0 || pictureHeight <= 0) return {};
      ratio = {pictureWidth, pictureHeight};
      break;
    case OneOne:
      return {1, 1};
    case FourThree:
      ratio = {4, 3};
      break;
    case ThreeTwo:
      ratio = {3, 2};
      break;
    case SixteenNine:
      ratio = {16, 9};
      break;
  }
  // A 4000 x 3000 picture gives 4:3, so it compares equal to the fixed shape.
  const int divisor = std::gcd(ratio.width, ratio.height);
  ratio = {ratio.width / divisor, ratio.height / divisor};
  return aspect.turned ? AspectRatio{ratio.height, ratio.width} : ratio;
}

CropAspect turnedAspect(CropAspect aspect) {
  // turned is cleared, so that a shape whose turn means nothing has one value under ==.
  if (aspect.shape == Free || aspect.shape == OneOne) return {aspect.shape, false};
  return {aspect.shape, !aspect.turned};
}

// The table has static storage, so the span stays valid after the return.
std::span<const CropAspectChoice> cropAspectChoices() { return kChoices; }

DisplayMapping::DisplayMapping(int displayWidth, int displayHeight, int originalWidth,
                               int originalHeight)
    : displayWidth_(displayWidth),
      displayHeight_(displayHeight),
      originalWidth_(originalWidth),
      originalHeight_(originalHeight) {}

PixelPoint DisplayMapping::toOriginal(PixelPoint displayPoint) const {
  return {scaled(displayPoint.x, displayWidth_, originalWidth_),
          scaled(displayPoint.y, displayHeight_, originalHeight_)};
}

PixelPoint DisplayMapping::toDisplay(PixelPoint originalPoint) const {
  return {scaled(originalPoint.x, originalWidth_, displayWidth_),
          scaled(originalPoint.y, originalHeight_, displayHeight_)};
}

namespace {

// Takes the corners in either order. Both are rounded before the size is taken, so rectangles that
// share an edge still share it once mapped, but a thin one can vanish: 10 to 11 of 4000 on a
// display of 400 are both 1, a width of 0.
PixelRect between(PixelPoint a, PixelPoint b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  return {left, top, std::max(a.x, b.x) - left, std::max(a.y, b.y) - top};
}

}  // namespace

PixelRect DisplayMapping::toOriginal(const PixelRect& displayRect) const {
  return between(toOriginal(PixelPoint{displayRect.x, displayRect.y}),
                 toOriginal(PixelPoint{displayRect.right(), displayRect.bottom()}));
}

PixelRect DisplayMapping::toDisplay(const PixelRect& originalRect) const {
  return between(toDisplay(PixelPoint{originalRect.x, originalRect.y}),
                 toDisplay(PixelPoint{originalRect.right(), originalRect.bottom()}));
}

CropHandle handleAt(const PixelRect& rect, PixelPoint point, int reach) {
  if (rect.isEmpty()) return CropHandle::None;
  const auto near = [reach](int a, int b) { return std::abs(a - b) <= reach; };
  // side looks at one axis at a time, so without this check a point far above the rectangle but
  // level with its left side would take a handle.
  if (point.x < rect.x - reach || point.x > rect.right() + reach || point.y < rect.y - reach ||
      point.y > rect.bottom() + reach) {
    return CropHandle::None;
  }
  // -1 the left (top) side, 1 the right (bottom), 0 neither; the nearer
  // when a small selection puts the point within reach of both.
  const auto side = [&](int p, int low, int high) {
    const bool nearLow = near(p, low), nearHigh = near(p, high);
    // A tie goes to the right or bottom: with sides at 10 and 14 and a reach of 4, a point at 12
    // takes the one at 14.
    if (nearLow && nearHigh) return std::abs(p - low) < std::abs(p - high) ? -1 : 1;
    return nearLow ? -1 : nearHigh ? 1 : 0;
  };
  const int horizontal = side(point.x, rect.x, rect.right());
  const int vertical = side(point.y, rect.y, rect.bottom());
  // Indexed [vertical + 1][horizontal + 1].
  static constexpr CropHandle kHandles[3][3] = {
      {CropHandle::TopLeft, CropHandle::Top, CropHandle::TopRight},
      {CropHandle::Left, CropHandle::Inside, CropHandle::Right},
      {CropHandle::BottomLeft, CropHandle::Bottom, CropHandle::BottomRight}};
  return kHandles[vertical + 1][horizontal + 1];
}

// Negative sizes become 0, so that the clamps to the picture have a valid range.
CropSelection::CropSelection(int pictureWidth, int pictureHeight)
    : pictureWidth_(std::max(pictureWidth, 0)), pictureHeight_(std::max(pictureHeight, 0)) {}

void CropSelection::setAspect(CropAspect aspect) {
  aspect_ = aspect;
  const AspectRatio r = ratio();
  if (rect_.isEmpty() || r.isFree()) return;
  // inner is placed relative to the selection, hence the selection's own corner is added to it.
  const PixelRect inner = centredAspectRect(rect_.width, rect_.height, r.width, r.height);
  rect_ = {rect_.x + inner.x, rect_.y + inner.y, inner.width, inner.height};
}

void CropSelection::clear() {
  rect_ = {};
  grabbed_ = CropHandle::None;
}

void CropSelection::begin(PixelPoint point) {
  // With the anchor inside the picture, the room on either side of it can't be negative.
  anchor_ = {std::clamp(point.x, 0, pictureWidth_), std::clamp(point.y, 0, pictureHeight_)};
  rect_ = {anchor_.x, anchor_.y, 0, 0};
  grabbed_ = CropHandle::None;
}

void CropSelection::dragTo(PixelPoint point) { rect_ = fromAnchor(anchor_, point); }

PixelRect CropSelection::fromAnchor(PixelPoint anchor, PixelPoint point) const {
  const int dx = point.x - anchor.x, dy = point.y - anchor.y;
  // Room from the anchor to the picture's edge the pointer lies towards.
  const int roomX = dx < 0 ? anchor.x : pictureWidth_ - anchor.x;
  const int roomY = dy < 0 ? anchor.y : pictureHeight_ - anchor.y;
  int width = std::min(std::abs(dx), roomX);
  int height = std::min(std::abs(dy), roomY);
  const AspectRatio r = ratio();
  if (!r.isFree()) {
    // The rectangle grows in steps of the ratio; the pointer's reach on the
    // farther axis decides, the room on the nearer one limits.
    const double scale =
        std::min(std::max(std::abs(dx) / double(r.width), std::abs(dy) / double(r.height)),
                 std::min(roomX / double(r.width), roomY / double(r.height)));
    // Rounding must not carry a side past the picture's edge.
    width = std::min(rounded(scale * r.width), roomX);
    height = std::min(rounded(scale * r.height), roomY);
  }
  return {dx < 0 ? anchor.x - width : anchor.x, dy < 0 ? anchor.y - height : anchor.y, width,
          height};
}

void CropSelection::moveBy(int dx, int dy) {
  if (rect_.isEmpty()) return;
  // The selection is no wider than the picture, so the upper bound is at least 0, as std::clamp
  // needs.
  rect_.x = std::clamp(rect_.x + dx, 0, pictureWidth_ - rect_.width);
  rect_.y = std::clamp(rect_.y + dy, 0, pictureHeight_ - rect_.height);
}

void CropSelection::grab(CropHandle handle) {
  const bool resizes = handle != CropHandle::None && handle != CropHandle::Inside;
  grabbed_ = resizes && !rect_.isEmpty() ? handle : CropHandle::None;
  grabbedRect_ = rect_;
}

// Works from the rectangle stored by grab and not from rect_, so rounding doesn't build up over a
// drag, and a corner pulled past its opposite one flips the rectangle over.
void CropSelection::resizeTo(PixelPoint point) {
  const PixelRect& g = grabbedRect_;
  switch (grabbed_) {
    case CropHandle::TopLeft:
      rect_ = fromAnchor({g.right(), g.bottom()}, point);
      break;
    case CropHandle::TopRight:
      rect_ = fromAnchor({g.x, g.bottom()}, point);
      break;
    case CropHandle::BottomRight:
      rect_ = fromAnchor({g.x, g.y}, point);
      break;
    case CropHandle::BottomLeft:
      rect_ = fromAnchor({g.right(), g.y}, point);
      break;
    case CropHandle::Top:
    case CropHandle::Right:
    case CropHandle::Bottom:
    case CropHandle::Left:
      rect_ = fromEdge(grabbed_, point);
      break;
    case CropHandle::None:
    case CropHandle::Inside:
      break;
  }
}

PixelRect CropSelection::fromEdge(CropHandle edge, PixelPoint point) const {
  // Worked along the edge's axis ("along") and across it; a vertical edge
  // (Left, Right) moves along x.
  const bool vertical = edge == CropHandle::Left || edge == CropHandle::Right;
  const PixelRect& g = grabbedRect_;
  const int alongSize = vertical ? pictureWidth_ : pictureHeight_;
  const int acrossSize = vertical ? pictureHeight_ : pictureWidth_;
  // The side opposite the grabbed one, which stays where it is.
  const int fixed = edge == CropHandle::Right    ? g.x
                    : edge == CropHandle::Left   ? g.right()
                    : edge == CropHandle::Bottom ? g.y
                                                 : g.bottom();
  const int moving = std::clamp(vertical ? point.x : point.y, 0, alongSize);
  int along = std::abs(moving - fixed);
  int acrossStart = vertical ? g.y : g.x;
  int across = vertical ? g.height : g.width;
  const AspectRatio r = ratio();
  if (!r.isFree()) {
    const double alongUnit = vertical ? r.width : r.height;
    const double acrossUnit = vertical ? r.height : r.width;
    // Twice the middle of the opposite edge, and the most the other sides
    // can span about it.
    const int middle2 = 2 * acrossStart + across;
    const int acrossRoom = std::min(middle2, 2 * acrossSize - middle2);
    // With that room, 4:3 and the right edge 80 from the left, min(80 / 4, 25 / 3) is about 8.33,
    // so the selection becomes 33 x 25.
    const double scale = std::min(along / alongUnit, acrossRoom / acrossUnit);
    along = std::min(rounded(scale * alongUnit), along);
    across = std::min(rounded(scale * acrossUnit), acrossSize);
    // Rounding the halved start could push the far side one pixel outside, so it is clamped.
    acrossStart = std::clamp(rounded((middle2 - across) / 2.0), 0, acrossSize - across);
  }
  // An edge dragged past the fixed side puts the rectangle on that side's other hand.
  const int alongStart = moving < fixed ? fixed - along : fixed;
  return vertical ? PixelRect{alongStart, acrossStart, along, across}
                  : PixelRect{acrossStart, alongStart, across, along};
}

}  // namespace pixmend
