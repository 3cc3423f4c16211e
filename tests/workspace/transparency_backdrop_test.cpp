#include "workspace/transparency_backdrop.h"

#include <gtest/gtest.h>

namespace pixmend {
namespace {

// The squares of the checkerboard start light at the picture's top-left
// pixel; a setting outside the items shows the checkerboard.
TEST(TransparencyBackdrop, TheSettingChoosesTheColourUnderEachPixel) {
  const struct {
    int setting;
    int x, y;
    ColourValue expected;
  } cases[] = {
      {0, 0, 0, kCheckerLight}, {0, 7, 7, kCheckerLight}, {0, 8, 0, kCheckerDark},
      {0, 0, 8, kCheckerDark},  {0, 8, 8, kCheckerLight}, {0, 15, 23, kCheckerDark},
      {-1, 8, 0, kCheckerDark}, {3, 8, 0, kCheckerDark},  {1, 8, 0, kWhite},
      {1, 0, 0, kWhite},        {2, 8, 0, kBlack},        {2, 0, 0, kBlack},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backdropColourAt(backdropOf(c.setting), c.x, c.y), c.expected)
        << c.setting << " at " << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace pixmend
