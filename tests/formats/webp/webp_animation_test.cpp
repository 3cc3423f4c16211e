#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/animation.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/image_metadata.h"
#include "core/pixel_limit.h"
#include "formats/webp/webp_reader.h"
#include "formats/webp/webp_writer.h"
#include "support/pillow_frames.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

class WebpAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::writeAnimationSamples(folder_.path())); }
  void TearDown() override { setMaxPixels(kDefaultMaxPixels); }

  test::TemporaryFolder folder_;
};

// Frames that differ from one another, some pixels clear.
Bitmap animationOf(int width, int height, int frameCount) {
  std::vector<AnimationFrame> frames;
  for (int i = 0; i < frameCount; ++i) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height) * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = rgba.data() + static_cast<std::size_t>(y * width + x) * 4;
        p[0] = static_cast<std::uint8_t>(x * 255 / width);
        p[1] = static_cast<std::uint8_t>(y * 255 / height);
        p[2] = static_cast<std::uint8_t>(70 * i);
        p[3] = x < 2 && y < 2 ? 0 : 255;
      }
    frames.push_back({test::makeRgbaBitmap(width, height, rgba), 30 + 20 * i});
  }
  return withAnimation(std::move(frames), 5);
}

// Every frame as Pillow composites it, with its delay and the loop count.
TEST_F(WebpAnimationTest, FramesAreCompositedAsPillowDoes) {
  const std::string path = folder_.file("webp_lossless.webp");
  const test::PillowFrames expected = test::decodeFramesWithPillow(path);
  ASSERT_TRUE(expected.read);
  const Bitmap picture = readWebpFile(path);
  ASSERT_TRUE(picture.isAnimated());
  EXPECT_EQ(picture.pixelFormat(), PixelFormat::Format32BitAlpha);
  EXPECT_EQ(picture.animation()->loopCount, expected.loopCount);
  EXPECT_EQ(test::frameDelays(picture), expected.delaysMs);
  EXPECT_EQ(test::rgbaFrames(picture), expected.frames);
}

// Lossless animations come back exactly, read by us and by Pillow; lossy
// ones with every frame, delay and the loop count, their pixels close.
TEST_F(WebpAnimationTest, WrittenAnimationsReadBack) {
  const Bitmap original = animationOf(20, 14, 4);
  for (const bool lossless : {true, false}) {
    const std::string path = folder_.file(lossless ? "lossless.webp" : "lossy.webp");
    writeWebpFile(original, path, 90, lossless);
    const Bitmap again = readWebpFile(path);
    const test::PillowFrames pillow = test::decodeFramesWithPillow(path);
    ASSERT_TRUE(pillow.read) << lossless;
    ASSERT_TRUE(again.isAnimated()) << lossless;
    EXPECT_EQ(again.animation()->loopCount, 5) << lossless;
    EXPECT_EQ(pillow.loopCount, 5) << lossless;
    EXPECT_EQ(test::frameDelays(again), test::frameDelays(original)) << lossless;
    EXPECT_EQ(pillow.delaysMs, test::frameDelays(original)) << lossless;
    const auto expected = test::rgbaFrames(original);
    const auto ours = test::rgbaFrames(again);
    ASSERT_EQ(ours.size(), expected.size()) << lossless;
    EXPECT_EQ(pillow.frames, ours) << lossless;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (lossless) {
        EXPECT_EQ(ours[i], expected[i]) << i;
      } else {
        EXPECT_LE(test::largestVisibleDifference(expected[i], ours[i]), 40) << i;
      }
    }
  }
}

// The metadata of the first frame goes with the animation, as with a still.
TEST_F(WebpAnimationTest, MetadataIsEmbedded) {
  Bitmap picture = animationOf(8, 8, 2);
  ImageMetadata metadata;
  metadata.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  picture.setMetadata(shareMetadata(metadata));
  const Bitmap again = readWebpData(webpFileData(picture, 80, true));
  ASSERT_TRUE(again.isAnimated());
  ASSERT_NE(again.metadata(), nullptr);
  EXPECT_EQ(again.metadata()->xmp, metadata.xmp);
}

// The frames together are held to the pixel limit, checked before any frame
// is decoded.
TEST_F(WebpAnimationTest, FramesTogetherAreHeldToThePixelLimit) {
  const std::vector<std::uint8_t> bytes = webpFileData(animationOf(10, 7, 3), 0, true);
  setMaxPixels(3 * 10 * 7);
  EXPECT_EQ(readWebpData(bytes).animation()->frameCount(), 3);
  setMaxPixels(3 * 10 * 7 - 1);
  EXPECT_THROW(readWebpData(bytes), OutOfMemoryError);
}

}  // namespace
}  // namespace pixmend
