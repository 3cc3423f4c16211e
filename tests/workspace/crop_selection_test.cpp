/*
 * Checks the geometry behind choosing a crop: the aspect choices and their ratios, the mapping
 * between display and original pixels, the hit test on a selection's handles, and the selection
 * itself. A selection is used in a fixed order: set the aspect, begin at a point, drag to another,
 * then grab a handle and resize, or move the whole. Most tests are tables of input and expected
 * rectangle on a 400 x 300 picture, and a rounded or clamped result there is part of the contract.
 */
#include "workspace/crop_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace pixmend {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace, so both overloads stay outside it. A rectangle {50, 65, 300, 169} prints as
// 300x169+50+65.
void PrintTo(const PixelRect& rect, std::ostream* out) {
  *out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}
void PrintTo(const PixelPoint& point, std::ostream* out) {
  *out << "(" << point.x << ", " << point.y << ")";
}

namespace {

using enum AspectShape;

// The flag exchanges the sides of the shape, so 9:16 has no shape of its own but is SixteenNine
// turned.
constexpr CropAspect kFree{Free, false}, kOriginal{Original, false},
    kOriginalTurned{Original, true}, kSquare{OneOne, false}, kFourThree{FourThree, false},
    kSixteenNine{SixteenNine, false}, kNineSixteen{SixteenNine, true};

TEST(CropAspect, ChoicesAndTheirRatios) {
  struct Case {
    const char* caption;
    AspectRatio onLandscape;  // of a 400 x 300 picture
    AspectRatio onWide;       // of a 1920 x 1080 picture
  };
  // The order matters, since entries are compared by index with the choices. The original's ratio
  // is expected in lowest terms: 400 x 300 gives 4:3 and 1920 x 1080 gives 16:9.
  const Case expected[] = {
      {"自由", {0, 0}, {0, 0}}, {"元の比率", {4, 3}, {16, 9}}, {"1:1", {1, 1}, {1, 1}},
      {"4:3", {4, 3}, {4, 3}},  {"3:2", {3, 2}, {3, 2}},       {"16:9", {16, 9}, {16, 9}},
      {"3:4", {3, 4}, {3, 4}},  {"2:3", {2, 3}, {2, 3}},       {"9:16", {9, 16}, {9, 16}},
  };
  const std::span<const CropAspectChoice> choices = cropAspectChoices();
  // This has to stop the test, because the loop below indexes expected by the size of choices.
  ASSERT_EQ(choices.size(), std::size(expected));
  for (std::size_t i = 0; i < choices.size(); ++i) {
    SCOPED_TRACE(expected[i].caption);
    EXPECT_STREQ(choices[i].caption, expected[i].caption);
    EXPECT_EQ(ratioOf(choices[i].aspect, 400, 300), expected[i].onLandscape);
    EXPECT_EQ(ratioOf(choices[i].aspect, 1920, 1080), expected[i].onWide);
  }
  // The original's ratio of a picture with no area is none.
  EXPECT_TRUE(ratioOf(kOriginal, 0, 300).isFree());
}

TEST(CropAspect, TurnedExchangesTheSides) {
  struct Case {
    CropAspect aspect;
    CropAspect turned;
    AspectRatio turnedRatio;  // of a 400 x 300 picture
  };
  // Free and 1:1 look the same when turned, so they must come back unchanged, without the turned
  // flag set; otherwise the equality below fails.
  const Case cases[] = {
      {kFree, kFree, {0, 0}},
      {kSquare, kSquare, {1, 1}},
      {kFourThree, {FourThree, true}, {3, 4}},
      {kNineSixteen, kSixteenNine, {16, 9}},
      {kOriginal, kOriginalTurned, {3, 4}},
      {kOriginalTurned, kOriginal, {4, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(turnedAspect(c.aspect), c.turned);
    EXPECT_EQ(ratioOf(turnedAspect(c.aspect), 400, 300), c.turnedRatio);
    EXPECT_EQ(turnedAspect(c.turned), c.aspect);
  }
}

TEST(DisplayMapping, PointsAndRectangles) {
  struct Case {
    const char* what;
    int displayWidth, displayHeight, originalWidth, originalHeight;
    PixelRect display;
    PixelRect original;
  };
  // The edges are scaled and rounded, and the size is the distance between them. From 2 to 3
  // pixels, the edges 1 and 2 become 1.5, rounded to 2, and 3, so the width is 1. Scaling the
  // width by itself would give 2, and neighbouring rectangles could overlap.
  const Case cases[] = {
      {"whole of a tenth", 400, 300, 4000, 3000, {0, 0, 400, 300}, {0, 0, 4000, 3000}},
      {"a tenth", 400, 300, 4000, 3000, {1, 2, 10, 20}, {10, 20, 100, 200}},
      {"whole of an odd fit", 333, 250, 1000, 751, {0, 0, 333, 250}, {0, 0, 1000, 751}},
      {"odd fit, nearest", 333, 250, 1000, 751, {1, 1, 1, 1}, {3, 3, 3, 3}},
      {"halves round up", 2, 2, 3, 3, {1, 1, 1, 1}, {2, 2, 1, 1}},
      {"beyond the display is clamped",
       400,
       300,
       800,
       600,
       {-10, 250, 500, 100},
       {0, 500, 800, 100}},
      {"an enlarged display", 800, 600, 400, 300, {3, 3, 4, 4}, {2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DisplayMapping mapping(c.displayWidth, c.displayHeight, c.originalWidth,
                                 c.originalHeight);
    EXPECT_EQ(mapping.toOriginal(c.display), c.original);
    // Back on the display, within one pixel of where it started (inside the display).
    const PixelRect back = mapping.toDisplay(c.original);
    // One pixel of slack is needed because rounding loses detail. In the enlarged case display x 3
    // maps to original 2, which comes back as 4. The start is clamped first, as a part outside the
    // display cannot return.
    EXPECT_LE(std::abs(back.x - std::max(c.display.x, 0)), 1);
    EXPECT_LE(std::abs(back.right() - std::min(c.display.right(), c.displayWidth)), 1);
  }
}

// Every fitted size of a few originals: the display's corners map to the
// original's, and every display point lands within half a display pixel.
TEST(DisplayMapping, WholeDisplayIsWholeOriginal) {
  for (const int original : {1, 7, 640, 4001}) {
    for (int display = 1; display <= 300; ++display) {
      const DisplayMapping mapping(display, display, original, original);
      ASSERT_EQ(mapping.toOriginal(PixelRect{0, 0, display, display}),
                (PixelRect{0, 0, original, original}));
      for (int p = 0; p <= display; p += 37) {
        // Both values are in original pixels. With display 300, original 640 and p 37 the exact
        // place is 78.93, so only 79 passes.
        const double exact = double(p) * original / display;
        ASSERT_LE(std::abs(mapping.toOriginal(PixelPoint{p, 0}).x - exact), 0.5)
            << display << " " << original << " " << p;
      }
    }
  }
}

TEST(CropHandles, HitTesting) {
  const PixelRect rect{100, 100, 200, 100};
  struct Case {
    PixelPoint point;
    CropHandle handle;
  };
  // With a reach of 4, (96, 204) lies exactly 4 from the corner on both axes and still hits, while
  // (305, 150) lies 5 beyond the right edge and misses.
  const Case cases[] = {
      {{100, 100}, CropHandle::TopLeft},     {{200, 100}, CropHandle::Top},
      {{300, 100}, CropHandle::TopRight},    {{300, 150}, CropHandle::Right},
      {{300, 200}, CropHandle::BottomRight}, {{200, 200}, CropHandle::Bottom},
      {{100, 200}, CropHandle::BottomLeft},  {{100, 150}, CropHandle::Left},
      {{200, 150}, CropHandle::Inside},      {{303, 97}, CropHandle::TopRight},
      {{96, 204}, CropHandle::BottomLeft},   {{305, 150}, CropHandle::None},
      {{200, 95}, CropHandle::None},         {{50, 50}, CropHandle::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.point));
    EXPECT_EQ(handleAt(rect, c.point, 4), c.handle);
  }
  // A selection smaller than the reach: the nearer side wins.
  EXPECT_EQ(handleAt({10, 10, 4, 4}, {11, 11}, 4), CropHandle::TopLeft);
  // On a rectangle from 10 to 14, the point 13 is 3 from the left and top but 1 from the right and
  // bottom. Both corners are in reach, so the distance has to decide.
  EXPECT_EQ(handleAt({10, 10, 4, 4}, {13, 13}, 4), CropHandle::BottomRight);
  // An empty selection has no handles, even for a point right on it.
  EXPECT_EQ(handleAt({10, 10, 0, 0}, {10, 10}, 4), CropHandle::None);
}

// Drawing on a 400 x 300 picture.
TEST(CropSelection, DrawnByADrag) {
  struct Case {
    const char* what;
    CropAspect aspect;
    PixelPoint from, to;
    PixelRect expected;
  };
  // With a ratio, the axis that asks for the larger rectangle leads, and the picture's edge then
  // limits it. For 9:16 a drag to x 400 would need a height of 711; the height stops at 300, and
  // the width becomes 300 * 9 / 16 = 168.75, rounded to 169. A start outside is clamped first:
  // (-40, 500) becomes (0, 300).
  const Case cases[] = {
      {"free", kFree, {10, 10}, {110, 60}, {10, 10, 100, 50}},
      {"free, up and left", kFree, {110, 60}, {10, 10}, {10, 10, 100, 50}},
      {"free, past the bottom right", kFree, {350, 250}, {500, 400}, {350, 250, 50, 50}},
      {"free, past the top left", kFree, {50, 50}, {-20, -30}, {0, 0, 50, 50}},
      {"free, started outside", kFree, {-40, 500}, {30, 200}, {0, 200, 30, 100}},
      {"1:1 follows the farther axis", kSquare, {10, 10}, {110, 60}, {10, 10, 100, 100}},
      {"1:1 held by the right edge", kSquare, {350, 10}, {500, 60}, {350, 10, 50, 50}},
      {"16:9", kSixteenNine, {0, 0}, {160, 10}, {0, 0, 160, 90}},
      {"9:16 held by the bottom", kNineSixteen, {0, 0}, {400, 10}, {0, 0, 169, 300}},
      {"4:3 up to the corner", kFourThree, {400, 300}, {0, 0}, {0, 0, 400, 300}},
      {"original turned", kOriginalTurned, {0, 0}, {400, 300}, {0, 0, 225, 300}},
      {"no move", kSquare, {20, 20}, {20, 20}, {20, 20, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CropSelection selection(400, 300);
    // Set while nothing is selected, so it only governs the drag that follows; on an existing
    // selection it would reshape the rectangle.
    selection.setAspect(c.aspect);
    selection.begin(c.from);
    EXPECT_TRUE(selection.isEmpty());
    selection.dragTo(c.to);
    EXPECT_EQ(selection.rect(), c.expected);
    EXPECT_TRUE(selection.rect().within(400, 300));
  }
}

TEST(CropSelection, MovedInsideThePicture) {
  CropSelection selection(400, 300);
  selection.begin({10, 10});
  selection.dragTo({110, 60});
  // Moving stops at the edge and keeps the size: x would become -40 and is held at 0, while the
  // width stays 100.
  selection.moveBy(-50, 5);
  EXPECT_EQ(selection.rect(), (PixelRect{0, 15, 100, 50}));
  selection.moveBy(1000, 1000);
  EXPECT_EQ(selection.rect(), (PixelRect{300, 250, 100, 50}));
  selection.clear();
  selection.moveBy(5, 5);
  EXPECT_TRUE(selection.isEmpty());
}

// From a selection drawn on a 400 x 300 picture, one handle taken and moved.
TEST(CropSelection, ResizedByItsHandles) {
  struct Case {
    const char* what;
    CropAspect aspect;
    PixelRect start;  // drawn from its top-left to its bottom-right corner
    CropHandle handle;
    PixelPoint to;
    PixelRect expected;
  };
  const PixelRect wide{100, 100, 200, 100};
  const PixelRect square{100, 100, 100, 100};
  // An edge handle reads one coordinate of the target and ignores the other. With a ratio, the
  // other side grows about the middle of the grabbed rectangle: a 1:1 right edge at 250 makes the
  // width 150, and the height 150 about y 150 starts at 75. A square touching the top has no room
  // on that side, so it cannot grow at all.
  const Case cases[] = {
      {"free right edge", kFree, wide, CropHandle::Right, {350, 0}, {100, 100, 250, 100}},
      {"free left edge past the right",
       kFree,
       wide,
       CropHandle::Left,
       {350, 0},
       {300, 100, 50, 100}},
      {"free top edge", kFree, wide, CropHandle::Top, {0, 20}, {100, 20, 200, 180}},
      {"free bottom edge clamped", kFree, wide, CropHandle::Bottom, {0, 999}, {100, 100, 200, 200}},
      {"free bottom-right corner clamped",
       kFree,
       wide,
       CropHandle::BottomRight,
       {500, 500},
       {100, 100, 300, 200}},
      {"free top-left corner", kFree, wide, CropHandle::TopLeft, {0, 0}, {0, 0, 300, 200}},
      {"free top-right corner", kFree, wide, CropHandle::TopRight, {350, 50}, {100, 50, 250, 150}},
      {"free bottom-left corner",
       kFree,
       wide,
       CropHandle::BottomLeft,
       {50, 250},
       {50, 100, 250, 150}},
      {"1:1 right edge grows about the middle",
       kSquare,
       square,
       CropHandle::Right,
       {250, 0},
       {100, 75, 150, 150}},
      {"1:1 right edge to the picture's height",
       kSquare,
       square,
       CropHandle::Right,
       {400, 0},
       {100, 0, 300, 300}},
      {"1:1 bottom edge", kSquare, square, CropHandle::Bottom, {0, 300}, {50, 100, 200, 200}},
      {"1:1 edge held by the top",
       kSquare,
       {100, 0, 50, 50},
       CropHandle::Right,
       {400, 0},
       {100, 0, 50, 50}},
      {"1:1 left edge shrinks", kSquare, square, CropHandle::Left, {150, 0}, {150, 125, 50, 50}},
      {"16:9 top-left corner",
       kSixteenNine,
       {0, 0, 160, 90},
       CropHandle::TopLeft,
       {120, 80},
       {120, 67, 40, 23}},
      {"inside resizes nothing", kFree, wide, CropHandle::Inside, {0, 0}, wide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CropSelection selection(400, 300);
    selection.setAspect(c.aspect);
    selection.begin({c.start.x, c.start.y});
    selection.dragTo({c.start.right(), c.start.bottom()});
    // A start that the aspect would not allow, such as one that is not 16:9 in the 16:9 case,
    // stops the test here instead of giving a misleading resize result.
    ASSERT_EQ(selection.rect(), c.start);
    selection.grab(c.handle);
    selection.resizeTo(c.to);
    EXPECT_EQ(selection.rect(), c.expected);
    EXPECT_TRUE(selection.rect().within(400, 300));
  }
}

// A corner dragged past the opposite one keeps that one fixed, as it was
// when the handle was taken.
TEST(CropSelection, AHandleDraggedAcrossFlipsAboutTheGrabbedSelection) {
  CropSelection selection(400, 300);
  selection.begin({100, 100});
  selection.dragTo({200, 150});
  selection.grab(CropHandle::BottomRight);
  selection.resizeTo({50, 40});
  EXPECT_EQ(selection.rect(), (PixelRect{50, 40, 50, 60}));
  // No new grab comes in between, so this is measured from the rectangle as grabbed, with (100,
  // 100) fixed. Measured from the flipped rectangle it would start at (50, 40).
  selection.resizeTo({220, 160});
  EXPECT_EQ(selection.rect(), (PixelRect{100, 100, 120, 60}));
}

// A new ratio fits the largest matching rectangle inside the current one, about its middle. From
// 300 x 300, 16:9 gives a height of 168.75, rounded to 169, and the 131 rows left over put the top
// at 15 * 0 + 65. Going back to free keeps the rectangle, so the earlier size does not return.
TEST(CropSelection, ANewAspectReshapesTheSelection) {
  CropSelection selection(400, 300);
  selection.begin({0, 0});
  selection.dragTo({400, 300});
  selection.setAspect(kSquare);
  EXPECT_EQ(selection.rect(), (PixelRect{50, 0, 300, 300}));
  selection.setAspect(kSixteenNine);
  EXPECT_EQ(selection.rect(), (PixelRect{50, 65, 300, 169}));
  selection.setAspect(kFree);
  EXPECT_EQ(selection.rect(), (PixelRect{50, 65, 300, 169}));
}

}  // namespace
}  // namespace pixmend
