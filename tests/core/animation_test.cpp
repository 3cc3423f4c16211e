/*
 * Checks how animated bitmaps are put together, timed and limited in size. Frames with their
 * delays go through withAnimation, and frameOf takes single frames out again as still pictures. A
 * separate budget adds up the pixels of one file's frames against the process-wide pixel limit.
 */
#include "core/animation.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/pixel_limit.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

TEST(Animation, ShownDelaysStretchOnlyTheTooShortOnes) {
  const struct {
    int delay;
    int shown;
  } cases[] = {{0, 100}, {10, 100}, {19, 100}, {20, 20}, {40, 40}, {1000, 1000}};
  for (const auto& c : cases) EXPECT_EQ(shownDelayMs(c.delay), c.shown) << c.delay;
}

TEST(Animation, ThePictureIsItsFirstFrameAndOneFrameIsAStill) {
  const Bitmap a = test::randomPicture(8, 6, 1);
  const Bitmap b = test::randomPicture(8, 6, 2);
  const Bitmap animated = withAnimation({{a, 40}, {b, 60}, {a, 10}}, 3);
  ASSERT_TRUE(animated.isAnimated());
  EXPECT_TRUE(animated.sharesPixelsWith(a));
  const Animation& animation = *animated.animation();
  EXPECT_EQ(animation.frameCount(), 3);
  EXPECT_EQ(animation.loopCount, 3);
  // 40 + 60 + 10, the stored delays; the 10 is not stretched to 100 here.
  EXPECT_EQ(animation.durationMs(), 110);
  // The same block twice counts once.
  EXPECT_EQ(animation.pixelBytes(), a.pixelBytes() + b.pixelBytes());
  EXPECT_TRUE(frameOf(animated, 1).sharesPixelsWith(b));
  // Index 7 is past the last frame, 2, and still gives a's pixels instead of an error.
  EXPECT_TRUE(frameOf(animated, 7).sharesPixelsWith(a));
  EXPECT_FALSE(frameOf(animated, 1).isAnimated());

  const Bitmap still = withAnimation({{b, 40}}, 0);
  EXPECT_FALSE(still.isAnimated());
  EXPECT_TRUE(still.sharesPixelsWith(b));
  EXPECT_TRUE(frameOf(still, 1).sharesPixelsWith(b));
}

TEST(Animation, TheFramesOfOneFileShareThePixelLimit) {
  const std::uint64_t before = maxPixels();
  setMaxPixels(1000);
  FramePixelBudget budget;
  EXPECT_NO_THROW(budget.add(20, 20));
  // A negative width counts by its magnitude: 400 + 400 + 200 reaches the limit exactly, which is
  // still allowed.
  EXPECT_NO_THROW(budget.add(-20, 20));
  EXPECT_NO_THROW(budget.add(10, 20));
  EXPECT_EQ(budget.total(), 1000u);
  EXPECT_THROW(budget.add(1, 1), OutOfMemoryError);
  FramePixelBudget huge;
  // The product, 2 to the 80th, does not fit in 64 bits and must not wrap round to a small count.
  EXPECT_THROW(huge.add(std::int64_t{1} << 40, std::int64_t{1} << 40), OutOfMemoryError);
  setMaxPixels(before);
}

}  // namespace
}  // namespace pixmend
