/*
 * Checks the arithmetic that keeps a panned area inside its picture: clampPan limits an offset,
 * and scrollPan adds a wheel step, picks the axis and limits the result in the same way.
 */
#include "workspace/view_pan.h"

#include <gtest/gtest.h>

namespace pixmend {
namespace {

TEST(ViewPan, ClampKeepsTheAreaOnThePicture) {
  const struct {
    const char* name;
    PanOffset offset;
    PanExtent extent;
    PanOffset expected;
  } cases[] = {
      {"inside stays", {30, 40}, {1000, 800, 500, 300}, {30, 40}},
      {"past the right and bottom edges", {900, 700}, {1000, 800, 500, 300}, {500, 500}},
      {"before the top-left corner", {-5, -1}, {1000, 800, 500, 300}, {0, 0}},
      {"a picture that fits is not moved", {20, 20}, {400, 200, 500, 300}, {0, 0}},
      {"only the overhanging axis moves", {50, 50}, {1000, 300, 500, 300}, {50, 0}},
      {"an empty area", {10, 10}, {30, 20, 0, 0}, {10, 10}},
      {"an empty picture", {10, 10}, {0, 0, 500, 300}, {0, 0}},
  };
  // The limit on each axis is picture size less area size, at least 0. With 1000 x 800 in 500 x
  // 300 both limits are 500, so {900, 700} becomes {500, 500}.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clampPan(c.offset, c.extent), c.expected);
  }
}

TEST(ViewPan, TheWheelScrollsWhereThePictureOverhangs) {
  const struct {
    const char* name;
    PanOffset offset;
    int stepX, stepY;
    PanExtent extent;
    PanOffset expected;
  } cases[] = {
      {"down", {0, 0}, 0, 60, {1000, 800, 500, 300}, {0, 60}},
      {"up past the top", {0, 40}, 0, -60, {1000, 800, 500, 300}, {0, 0}},
      {"down past the bottom", {0, 480}, 0, 60, {1000, 800, 500, 300}, {0, 500}},
      {"sideways with a sideways wheel", {0, 0}, 60, 0, {1000, 800, 500, 300}, {60, 0}},
      {"a wide picture turns the vertical wheel sideways",
       {100, 0},
       0,
       60,
       {1000, 300, 500, 300},
       {160, 0}},
      {"and back", {100, 0}, 0, -60, {1000, 300, 500, 300}, {40, 0}},
      {"a tall picture keeps the vertical wheel", {0, 0}, 0, 60, {500, 800, 500, 300}, {0, 60}},
      {"a picture that fits stays", {0, 0}, 0, 60, {400, 200, 500, 300}, {0, 0}},
  };
  // A 1000 x 300 picture in a 500 x 300 area has no vertical overhang, so a vertical step of 60
  // moves x from 100 to 160.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scrollPan(c.offset, c.stepX, c.stepY, c.extent), c.expected);
  }
}

}  // namespace
}  // namespace pixmend
