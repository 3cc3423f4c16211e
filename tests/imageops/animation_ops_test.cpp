/*
 * Checks that an image operation written for one still picture can be applied to a whole
 * animation. mapFrames runs the operation on the frames, and the tests compare its result with the
 * same operation called directly on single frames, so they judge the handling of frames and not
 * the quality of the operations. Delays, loop count, pixel sharing, metadata and the untouched
 * source are checked along the way. A still picture takes the same route and must come out still.
 */
#include "imageops/animation_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/animation.h"
#include "core/error.h"
#include "imageops/colour_reduction.h"
#include "imageops/crop.h"
#include "imageops/monochrome.h"
#include "imageops/rotation.h"
#include "resample/resample_bitmap.h"
#include "resample/view_fitting.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// Three unlike frames of 24 x 18 pixels, the middle one shown longest, played
// three times.
Bitmap threeFrames() {
  // Different seeds and delays make a swapped, repeated or dropped frame show up in the
  // comparisons.
  return withAnimation({{test::randomPicture(24, 18, 11), 40},
                        {test::grainyPhoto(24, 18), 70},
                        {test::randomPicture(24, 18, 13), 10}},
                       3);
}

// An engine that changes its bitmap in place, as an operation on a copy.
FrameOperation inPlace(std::function<void(Bitmap&)> engine) {
  // The engine is captured by value, so the returned function stays usable after the argument is
  // gone. It works on a copy because the frame is const and the source must keep its pixels.
  return [engine](const Bitmap& frame) {
    Bitmap copy = frame;
    engine(copy);
    return copy;
  };
}

// The size assertions leave only this helper, not the calling test. They come first because pixel
// lists of different shapes can have equal length: 2 x 6 and 3 x 4 both hold 12 pixels.
void expectSamePicture(const Bitmap& actual, const Bitmap& expected, const std::string& what) {
  ASSERT_EQ(actual.width(), expected.width()) << what;
  ASSERT_EQ(actual.height(), expected.height()) << what;
  EXPECT_EQ(actual.pixelFormat(), expected.pixelFormat()) << what;
  EXPECT_EQ(actual.palette(), expected.palette()) << what;
  EXPECT_EQ(test::rgbPixels(actual), test::rgbPixels(expected)) << what;
}

TEST(MapFrames, EveryOperationActsOnEachFrameKeepingDelaysAndLoops) {
  // The two resizes pull in opposite directions: 24 x 18 to 10 x 31 shrinks the width and enlarges
  // the height, 37 x 9 does the reverse. The quarter turns swap the sides to 18 x 24.
  const struct {
    const char* name;
    FrameOperation op;
  } cases[] = {
      {"resize, area average", inPlace([](Bitmap& b) { resampleBitmap(b, 0, 10, 31); })},
      {"resize, Lanczos3", inPlace([](Bitmap& b) { resampleBitmap(b, 2, 37, 9); })},
      {"fit", [](const Bitmap& b) { return fitToView(b, 1, 12, 12, false).image; }},
      {"turn right", [](const Bitmap& b) { return turnImage(b, 90, kWhite); }},
      {"turn left", [](const Bitmap& b) { return turnImage(b, -90, kWhite); }},
      {"reduce, JPEG round trip", inPlace([](Bitmap& b) { reduceColours(b, 0); })},
      {"reduce, fixed palette", inPlace([](Bitmap& b) { reduceColours(b, 1); })},
      {"reduce, adaptive palette", inPlace([](Bitmap& b) { reduceColours(b, 2); })},
      {"monochrome", inPlace([](Bitmap& b) { convertToMonochrome(b, kWhite); })},
      {"crop",
       [](const Bitmap& b) {
         return croppedBitmap(b, {3, 2, 15, 11});
       }},
  };
  const Bitmap source = threeFrames();
  for (const auto& c : cases) {
    const Bitmap result = mapFrames(source, c.op);
    // Fatal, because the animation is dereferenced on the next line; the frame count is asserted
    // for the same reason, before frames 0 to 2 are indexed.
    ASSERT_TRUE(result.isAnimated()) << c.name;
    const Animation& animation = *result.animation();
    ASSERT_EQ(animation.frameCount(), 3) << c.name;
    EXPECT_EQ(animation.loopCount, 3) << c.name;
    const std::vector<int> delays = {animation.frames[0].delayMs, animation.frames[1].delayMs,
                                     animation.frames[2].delayMs};
    EXPECT_EQ(delays, (std::vector<int>{40, 70, 10})) << c.name;
    // The result seen as a plain bitmap is its first frame, held as the same pixel block and not
    // as a second copy.
    EXPECT_TRUE(result.sharesPixelsWith(animation.frames[0].picture)) << c.name;
    for (int i = 0; i < 3; ++i) {
      // The expected frame comes from running the operation again, so an operation in this table
      // has to give the same output for the same input.
      const Bitmap expected = c.op(frameOf(source, i));
      // The inner brackets matter: they build a std::string first, while adding the two character
      // pointers directly would not compile.
      expectSamePicture(frameOf(result, i), expected, c.name + (" frame " + std::to_string(i)));
      // A frame is itself a still; an animation is not nested inside another.
      EXPECT_FALSE(animation.frames[static_cast<std::size_t>(i)].picture.isAnimated()) << c.name;
    }
    // Each frame its own palette: the reductions are not of the first
    // frame's colours.
    if (isIndexed(result.pixelFormat()) && std::string(c.name).ends_with("adaptive palette")) {
      // Only the adaptive reduction is held to this, since a fixed palette is the same for
      // different frames.
      EXPECT_NE(frameOf(result, 0).palette(), frameOf(result, 1).palette());
    }
    // The source is left as it was.
    EXPECT_EQ(test::rgbPixels(frameOf(source, 1)), test::rgbPixels(test::grainyPhoto(24, 18)));
  }
}

TEST(MapFrames, AStillIsTheOperationOfThePictureAndFailuresGoThrough) {
  const Bitmap still = test::randomPicture(9, 7, 5);
  const Bitmap turned = mapFrames(still, [](const Bitmap& b) { return turnImage(b, 90, kWhite); });
  EXPECT_FALSE(turned.isAnimated());
  expectSamePicture(turned, turnImage(still, 90, kWhite), "still");

  // A rectangle outside the picture fails on the first frame it meets.
  int calls = 0;
  // The rectangle reaches to 30 while the frames are 24 wide.
  EXPECT_THROW(mapFrames(threeFrames(),
                         [&](const Bitmap& b) {
                           ++calls;
                           return croppedBitmap(b, {0, 0, 30, 5});
                         }),
               Error);
  // The counter rises before the crop throws, so 1 means that the error left mapFrames at once and
  // frames two and three were not tried.
  EXPECT_EQ(calls, 1);
}

TEST(MapFrames, TheFramesOfTheResultCountInItsPixelBytes) {
  const Bitmap result = mapFrames(threeFrames(), [](const Bitmap& b) {
    Bitmap copy = b;
    resampleBitmap(copy, 0, 8, 6);
    return copy;
  });
  std::size_t frames = 0;
  for (int i = 0; i < 3; ++i) frames += frameOf(result, i).pixelBytes();
  // The bitmap shares its block with frame 0, so the total is the sum of three frames, with
  // nothing added for the picture itself.
  EXPECT_EQ(result.animation()->pixelBytes(), frames);
}

TEST(StillFrame, AFrameAsAStillKeepsThePicturesMetadata) {
  ImageMetadata metadata;
  metadata.iccProfile = {1, 2, 3};
  metadata.xmp = "<x/>";
  Bitmap source = threeFrames();
  // The metadata is set on the animated picture as a whole, after its frames were made, so
  // stillFrame has to bring it over to the still it returns.
  source.setMetadata(shareMetadata(metadata));
  for (int i = 0; i < 3; ++i) {
    const Bitmap still = stillFrame(source, i);
    EXPECT_FALSE(still.isAnimated()) << i;
    // Taking a frame out copies no pixels; the still refers to the frame's block.
    EXPECT_TRUE(still.sharesPixelsWith(frameOf(source, i))) << i;
    ASSERT_NE(still.metadata(), nullptr) << i;
    EXPECT_EQ(*still.metadata(), metadata) << i;
  }
}

}  // namespace
}  // namespace pixmend
