// Animated GIFs: every frame composited as a player shows it, checked
// against Pillow's compositing, and written back as small animations.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/animation.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "formats/gif/gif_image.h"
#include "formats/load_dispatch.h"
#include "gif_test_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::stream;

// One script serves both helpers below: its "make" command writes a named test animation, and its
// "frames" command dumps a GIF as Pillow reads it.
std::string toolPath() { return std::string(PIXMEND_TEST_TOOLS_DIR) + "/gif_animation.py"; }

// Only the path is quoted for the shell; animationCase goes into the command as it stands, so it
// must be a plain word such as "turns". True means the script exited with status 0, and its error
// output is discarded, so a failure shows only as false.
bool makeWithPillow(const std::string& path, const std::string& animationCase) {
  return test::runCommand("/usr/bin/python3 " + test::shellQuote(toolPath()) + " make " +
                          test::shellQuote(path) + " " + animationCase + " 2>/dev/null")
             .status == 0;
}

// An animation as Pillow reads it.
struct PillowAnimation {
  // Stays false until the whole dump has been parsed and its sizes agree, so a half-filled result
  // can't pass for a good one.
  bool read = false;
  int width = 0;
  int height = 0;
  int loop = -1;  // the NETSCAPE2.0 value; -1 without the extension
  // One entry for each frame, in the milliseconds of AnimationFrame::delayMs, with which it is
  // compared directly.
  std::vector<int> delays;
  std::vector<std::vector<std::uint8_t>> frames;  // red, green, blue, alpha
};

// The script's output is two text lines followed by raw bytes: "count width height loop", then the
// delays, then 4 bytes a pixel for one whole canvas after another. Any failure on the way returns
// an animation whose read flag is still false.
PillowAnimation readWithPillow(const std::string& path) {
  const test::CommandResult result =
      test::runCommand("/usr/bin/python3 " + test::shellQuote(toolPath()) + " frames " +
                       test::shellQuote(path) + " 2>/dev/null");
  PillowAnimation animation;
  // If there is no newline at all, first is npos and first + 1 wraps to 0. The second search then
  // finds nothing either, so testing second alone covers both cases.
  const std::size_t first = result.output.find('\n');
  const std::size_t second = result.output.find('\n', first + 1);
  if (result.status != 0 || second == std::string::npos) return animation;
  int count = 0;
  std::istringstream(result.output.substr(0, first)) >> count >> animation.width >>
      animation.height >> animation.loop;
  std::istringstream delays(result.output.substr(first + 1, second - first - 1));
  for (int delay; delays >> delay;) animation.delays.push_back(delay);
  // The size of one canvas in bytes. The cast comes first so that the product is computed in
  // size_t; a 4 x 3 screen takes 48 bytes.
  const std::size_t bytes = static_cast<std::size_t>(animation.width) * animation.height * 4;
  // The pixel data must fill the rest of the output exactly. This check has to come before the
  // loop below, whose iterators would otherwise run past the end of a short dump.
  if (result.output.size() - second - 1 != bytes * static_cast<std::size_t>(count))
    return animation;
  for (int i = 0; i < count; ++i) {
    const auto at = result.output.begin() + static_cast<std::ptrdiff_t>(second + 1 + bytes * i);
    animation.frames.emplace_back(at, at + static_cast<std::ptrdiff_t>(bytes));
  }
  // The frames have been counted by their bytes; the delays are a separate list and must have the
  // same length, since callers index both with one frame number.
  animation.read = static_cast<int>(animation.delays.size()) == count;
  return animation;
}

// Our loop count for Pillow's NETSCAPE2.0 value.
int loopCountFor(int netscapeLoops) {
  // The extension counts repeats after the first showing, while loopCount counts showings. No
  // extension (-1) gives 1, 0 stays 0, and 3 gives 4.
  if (netscapeLoops < 0) return 1;
  return netscapeLoops == 0 ? 0 : netscapeLoops + 1;
}

Bitmap readGifFile(const std::string& path) {
  TGIFImage image;
  image.readFile(path);
  return image.toBitmap();
}

// Our frames, delays and loop count against Pillow's reading of the file.
void expectSameAsPillow(const Bitmap& ours, const PillowAnimation& pillow) {
  // A failed ASSERT here returns from this helper only, not from the test that called it. A test
  // that goes on to use the animation has to assert isAnimated() itself.
  ASSERT_TRUE(pillow.read);
  ASSERT_TRUE(ours.isAnimated());
  const Animation& animation = *ours.animation();
  // The counts must agree before the loop, which indexes Pillow's frames and delays by our frame
  // number.
  ASSERT_EQ(animation.frameCount(), static_cast<int>(pillow.frames.size()));
  EXPECT_EQ(animation.loopCount, loopCountFor(pillow.loop));
  for (int i = 0; i < animation.frameCount(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const Bitmap& frame = frameOf(ours, i);
    ASSERT_EQ(frame.width(), pillow.width);
    ASSERT_EQ(frame.height(), pillow.height);
    EXPECT_EQ(animation.frames[static_cast<std::size_t>(i)].delayMs,
              pillow.delays[static_cast<std::size_t>(i)]);
    // Both sides are composited canvases with 4 bytes a pixel, and no tolerance is given: the
    // largest difference has to be 0.
    EXPECT_EQ(test::largestVisibleDifference(pillow.frames[static_cast<std::size_t>(i)],
                                             test::rgbaPixels(frame)),
              0);
  }
}

// Appends a graphic control extension. The packed byte holds the disposal from bit 2 up and the
// transparency flag in bit 0, so disposal 2 gives 2 << 2 | 1 = 9. The delay is in hundredths of a
// second and only its low byte is written, so it must stay below 256.
GifBuilder& control(GifBuilder& gif, int disposal, int delay, int transparentIndex) {
  return gif.raw({0x21, 0xF9, 4, disposal << 2 | 1, delay, 0, transparentIndex, 0});
}

// A 4 x 3 screen of 16 greys (index i is i*10, i*10+1, i*10+2; 15 is
// transparent), looping 3 more times: a full first frame with one
// transparent pixel; frame 1 on the 2 x 2 at (1, 0) with `disposal`; frame 2
// on the 2 x 2 at (0, 1), leaving (2, 0) of frame 1's rectangle uncovered.
Bytes disposalFile(int disposal) {
  // The last argument of header is the number of index bits: 4 gives the 16 greys. The application
  // block's data sub-block {3, 1, 3, 0} holds its length, the id 1 and the repeat count 3 as two
  // bytes, low byte first.
  GifBuilder gif;
  gif.header(4, 3, 4).raw({0x21, 0xFF, 11}).text("NETSCAPE2.0").raw({3, 1, 3, 0, 0});
  // The 12 pixels run row by row, so index 15 in tenth place is the transparent pixel (1, 2), and
  // (2, 0) has index 3, which is colour 30, 31, 32.
  control(gif, 1, 10, 15)
      .descriptor(0, 0, 4, 3)
      .raw(stream({1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 10, 11}, 4));
  // Covers (2, 0) with index 13, colour 130, 131, 132. Its own transparent pixel falls on (2, 1),
  // where frame 0 shows through.
  control(gif, disposal, 20, 15).descriptor(1, 0, 2, 2).raw(stream({12, 13, 14, 15}, 4));
  // Draws over (1, 1) of the rectangle before it but leaves (2, 0) alone, so what is seen there in
  // the last frame depends on the disposal alone.
  control(gif, 1, 30, 15).descriptor(0, 1, 2, 2).raw(stream({2, 2, 15, 3}, 4));
  return gif.trailer().bytes();
}

// The comparison with Pillow covers all pixels. The table adds a fixed expectation for the one
// pixel that tells the disposals apart, so the test doesn't rest on Pillow alone.
TEST(GifAnimationRead, EveryDisposalMatchesPillow) {
  const struct {
    int disposal;
    std::vector<std::uint8_t> uncoveredInLastFrame;  // (2, 0): red, green, blue, alpha
  } cases[] = {
      {0, {130, 131, 132, 255}},  // kept: frame 1's pixel
      {1, {130, 131, 132, 255}},
      {2, {0, 0, 0, 0}},       // cleared to transparent
      {3, {30, 31, 32, 255}},  // restored: frame 0's pixel
  };
  test::TemporaryFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE("disposal " + std::to_string(c.disposal));
    const std::string path = folder.file("disposal.gif");
    writeFileBytes(path, disposalFile(c.disposal));
    const Bitmap ours = readGifFile(path);
    expectSameAsPillow(ours, readWithPillow(path));
    // Repeated from expectSameAsPillow, whose ASSERT can't stop this test; animation() is
    // dereferenced below.
    ASSERT_TRUE(ours.isAnimated());
    // The transparent pixel of the first frame is enough to give the whole animation an alpha
    // channel.
    EXPECT_EQ(ours.pixelFormat(), PixelFormat::Format32BitAlpha);
    EXPECT_EQ(ours.animation()->loopCount, 4);
    // The delays 10, 20 and 30 hundredths of a second add up to 600 ms.
    EXPECT_EQ(ours.animation()->durationMs(), 600);
    // Pixel (2, 0) is the third of the top row, so its 4 bytes start at offset 2 * 4 = 8. Where it
    // is transparent only alpha is compared, because the colour stored under it can't be seen.
    const std::vector<std::uint8_t> last = test::rgbaPixels(frameOf(ours, 2));
    const std::vector<std::uint8_t> pixel(last.begin() + 8, last.begin() + 12);
    if (c.uncoveredInLastFrame[3] == 0)
      EXPECT_EQ(pixel[3], 0);
    else
      EXPECT_EQ(pixel, c.uncoveredInLastFrame);
  }
}

TEST(GifAnimationRead, PillowMadeAnimationsMatchPillow) {
  test::TemporaryFolder folder;
  for (const char* name : {"delays", "once", "holes", "turns"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.file(std::string(name) + ".gif");
    // Without this a failed script would leave no file, and the failure would be reported by the
    // reader instead.
    ASSERT_TRUE(makeWithPillow(path, name));
    expectSameAsPillow(readGifFile(path), readWithPillow(path));
  }
  for (const char* name : {"sample_2_animation.gif", "fire.gif", "welcome2.gif"}) {
    SCOPED_TRACE(name);
    const std::string path = test::testDataPath(std::string("gif/giflib/") + name);
    expectSameAsPillow(readGifFile(path), readWithPillow(path));
  }
}

TEST(GifAnimationRead, LayoutFollowsTransparency) {
  // Two opaque frames give 24-bit frames; one frame of one image stays the
  // 8-bit still it always was.
  const Bytes opaque = GifBuilder()
                           .header(2, 1, 2)
                           .descriptor(0, 0, 2, 1)
                           .raw(stream({1, 2}, 2))
                           .descriptor(1, 0, 1, 1)
                           .raw(stream({3}, 2))
                           .trailer()
                           .bytes();
  // The same object loads both files, so this also needs the second load to replace the first
  // one's frames.
  TGIFImage image;
  image.loadFromBytes(opaque);
  const Bitmap animated = image.toBitmap();
  ASSERT_TRUE(animated.isAnimated());
  EXPECT_EQ(animated.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(animated.animation()->loopCount, 1);
  // Frame 1 stores only pixel (1, 0). Pixel (0, 0) must therefore still show index 1 of the frame
  // below, colour 10, 11, 12.
  EXPECT_EQ(frameOf(animated, 1).pixel(0, 0), makeColour(10, 11, 12));
  EXPECT_EQ(frameOf(animated, 1).pixel(1, 0), makeColour(30, 31, 32));

  const Bytes still =
      GifBuilder().header(2, 1, 2).descriptor(0, 0, 2, 1).raw(stream({1, 2}, 2)).trailer().bytes();
  image.loadFromBytes(still);
  const Bitmap picture = image.toBitmap();
  EXPECT_FALSE(picture.isAnimated());
  EXPECT_EQ(picture.pixelFormat(), PixelFormat::Format8Bit);
}

class GifFrameBudget : public ::testing::Test {
 protected:
  // setMaxPixels changes a setting that outlives the test. Restoring it here rather than at the
  // end of a test body keeps it from leaking out when an ASSERT returns early.
  void TearDown() override { setMaxPixels(kDefaultMaxPixels); }
};

// frames frames of 1 x 1 on a width x height screen.
Bytes manyFrames(int width, int height, int frames) {
  // One stored pixel is enough for a frame, yet its composited canvas has the size of the whole
  // screen. This keeps the files small while their memory need is large.
  GifBuilder gif;
  gif.header(width, height, 1);
  for (int i = 0; i < frames; ++i) gif.descriptor(0, 0, 1, 1).raw(stream({1}, 2));
  return gif.trailer().bytes();
}

TEST_F(GifFrameBudget, ThousandsOfScreenSizedFramesAreRefusedFast) {
  // Some 60 kB declaring 4000 canvases of 16 million pixels each.
  test::TemporaryFolder folder;
  const std::string path = folder.file("frames.gif");
  writeFileBytes(path, manyFrames(4000, 4000, 4000));
  // The clock starts after the file is written, so the limit of 200 ms covers reading alone.
  // Compositing 4000 such canvases would not fit into it; the refusal has to come from counting
  // them.
  const auto start = std::chrono::steady_clock::now();
  Bitmap picture;
  EXPECT_THROW(readImage(path, picture), OutOfMemoryError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(GifFrameBudget, TheCanvasesOfAllFramesCountTogether) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("frames.gif");
  writeFileBytes(path, manyFrames(10, 10, 3));
  Bitmap picture;
  // Three canvases of 10 x 10 make 300 pixels. One less refuses the file and exactly 300 accepts
  // it, so the limit is inclusive, and no single canvas of 100 pixels would reach it.
  setMaxPixels(299);
  EXPECT_THROW(readImage(path, picture), OutOfMemoryError);
  setMaxPixels(300);
  ASSERT_NO_THROW(readImage(path, picture));
  ASSERT_TRUE(picture.isAnimated());
  EXPECT_EQ(picture.animation()->frameCount(), 3);
}

// Writes picture as a GIF and returns the file's path in folder.
std::string writeAnimation(const Bitmap& picture, test::TemporaryFolder& folder,
                           const std::string& name) {
  // importBitmap builds the frames and writeFile stores them. Tests that look at the frames in
  // between do both steps themselves.
  TGIFImage writer;
  writer.importBitmap(picture);
  const std::string path = folder.file(name);
  writer.writeFile(path);
  return path;
}

TEST(GifAnimationWrite, RoundTripsThroughPillowAndUs) {
  test::TemporaryFolder folder;
  std::vector<std::pair<std::string, Bitmap>> sources;
  for (const char* name : {"delays", "once", "holes", "turns"}) {
    const std::string path = folder.file(std::string(name) + ".gif");
    ASSERT_TRUE(makeWithPillow(path, name));
    sources.emplace_back(name, readGifFile(path));
  }
  // Both rounds use one path; that works because each picture has been read before the file is
  // overwritten.
  for (int disposal : {2, 3}) {
    const std::string path = folder.file("disposal.gif");
    writeFileBytes(path, disposalFile(disposal));
    sources.emplace_back("disposal " + std::to_string(disposal), readGifFile(path));
  }
  sources.emplace_back("fire", readGifFile(test::testDataPath("gif/giflib/fire.gif")));
  for (const auto& [name, source] : sources) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(source.isAnimated());
    const std::string path = writeAnimation(source, folder, "copy.gif");
    const PillowAnimation pillow = readWithPillow(path);
    // Pillow's reading of our copy is held against the source, which tests the writer without our
    // reader. The last comparison then tests our reader on the same file.
    expectSameAsPillow(source, pillow);
    const Bitmap back = readGifFile(path);
    expectSameAsPillow(back, pillow);
  }
}

TEST(GifAnimationWrite, LaterFramesTakeOnlyTheChangedRectangle) {
  test::TemporaryFolder folder;
  const std::string source = folder.file("once.gif");
  ASSERT_TRUE(makeWithPillow(source, "once"));
  Bitmap picture = readGifFile(source);
  // A last frame like the one before it, to be carried by one pixel.
  std::vector<AnimationFrame> frames = picture.animation()->frames;
  // With this repeat the animation has the five frames asserted below, and the last one changes
  // nothing.
  frames.push_back(frames.back());
  // Five showings are written as four repeats, which is the value Pillow reports further down.
  picture = withAnimation(frames, 5);
  TGIFImage writer;
  writer.importBitmap(picture);
  const auto& written = writer.frames();
  ASSERT_EQ(written.size(), 5u);
  EXPECT_EQ(written[0]->width(), 16);
  EXPECT_EQ(written[0]->height(), 12);
  // The block moves 2 pixels right and changes colour: its 6 x 6 grows to 8 x 6.
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The rectangle spans the block's old and new place, so it starts where the block was in the
    // frame before: at 2, 4 and 6 for frames 1, 2 and 3.
    EXPECT_EQ(written[i]->descriptor.left, 2 + 2 * (i - 1));
    EXPECT_EQ(written[i]->descriptor.top, 3);
    EXPECT_EQ(written[i]->width(), 8);
    EXPECT_EQ(written[i]->height(), 6);
  }
  // A frame can't be empty, so an unchanged picture still costs one pixel; it is there to carry
  // the delay.
  EXPECT_EQ(written[4]->width() * written[4]->height(), 1);
  const std::string path = folder.file("copy.gif");
  writer.writeFile(path);
  const PillowAnimation pillow = readWithPillow(path);
  EXPECT_EQ(pillow.loop, 4);
  expectSameAsPillow(picture, pillow);
}

TEST(GifAnimationWrite, FramesThatTakeTurnsGoBackInsteadOfBeingDrawnAgain) {
  test::TemporaryFolder folder;
  const std::string source = folder.file("turns.gif");
  ASSERT_TRUE(makeWithPillow(source, "turns"));
  const Bitmap picture = readGifFile(source);
  TGIFImage writer;
  writer.importBitmap(picture);
  const auto& written = writer.frames();
  ASSERT_EQ(written.size(), 5u);
  // The block's frames are restored (disposal 3) to the frame before them,
  // so the frames after them carry one pixel, though the block fills part
  // of the first frame's hole.
  for (std::size_t i : {1u, 3u}) {
    SCOPED_TRACE(i);
    // disposal() is called through this pointer, so a missing extension has to end the test here.
    ASSERT_NE(written[i]->graphicControl(), nullptr);
    EXPECT_EQ(written[i]->graphicControl()->disposal(),
              TGIFGraphicControlExtension::kDisposalRestore);
    // Restoring brings back the canvas from before the block, which already is the next picture.
    // For i = 1 and 3 this looks at frames 2 and 4, both inside the five asserted above.
    EXPECT_EQ(written[i + 1]->width() * written[i + 1]->height(), 1);
  }
  const std::string path = folder.file("copy.gif");
  writer.writeFile(path);
  expectSameAsPillow(picture, readWithPillow(path));
  expectSameAsPillow(readGifFile(path), readWithPillow(path));
}

// A frame of the given size whose pixel (x, y) is colour(x, y).
template <typename Colour>
Bitmap paintedFrame(int width, int height, Colour colour) {
  // Rows from the top, pixels from the left: the order makeBitmap receives its values in.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(colour(x, y));
  return test::makeBitmap(PixelFormat::Format24Bit, width, height, pixels);
}

// Frame `seed`: 200 colours in no order, none shared with another seed's.
Bitmap ownColoursFrame(int width, int height, int seed) {
  return paintedFrame(width, height, [&](int x, int y) {
    // Unsigned arithmetic lets the products wrap in a defined way, and the remainder keeps n
    // within 0 to 199, so the cast loses nothing.
    const auto n = static_cast<std::uint8_t>(
        (static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u) % 200);
    // Red alone tells the colours of one frame apart, as blue may wrap: n = 40 gives 280, stored
    // as 24. Green tells the frames apart and stays within a byte for the seeds used here, 0 to 11
    // giving 0 to 220.
    return makeColour(n, static_cast<std::uint8_t>(seed * 20), static_cast<std::uint8_t>(n * 7));
  });
}

// A smooth ramp of thousands of colours, shifted with the frame.
Bitmap rampFrame(int width, int height, int seed) {
  // Divides by width - 1 and height - 1, so both must be at least 2. At 48 x 40 the steps are
  // larger than one level, so all 1920 pixels of a frame differ in colour.
  return paintedFrame(width, height, [&](int x, int y) {
    return makeColour(static_cast<std::uint8_t>(x * 255 / (width - 1)),
                      static_cast<std::uint8_t>(y * 255 / (height - 1)),
                      static_cast<std::uint8_t>(40 + seed * 30));
  });
}

std::set<std::uint32_t> coloursOfFrames(const Bitmap& picture) {
  std::set<std::uint32_t> colours;
  for (int i = 0; i < picture.animation()->frameCount(); ++i) {
    // Three bytes a pixel are packed into one number, so the set counts distinct colours over all
    // frames together.
    const std::vector<std::uint8_t> rgb = test::rgbPixels(frameOf(picture, i));
    for (std::size_t k = 0; k < rgb.size(); k += 3)
      colours.insert(std::uint32_t{rgb[k]} << 16 | std::uint32_t{rgb[k + 1]} << 8 | rgb[k + 2]);
  }
  return colours;
}

TEST(GifAnimationWrite, TheFramesColoursChooseTheTables) {
  // frames: the animation's frames; exact: whether every colour is kept.
  struct Case {
    const char* name;
    std::vector<AnimationFrame> frames;
    bool exact;
    bool localTables;  // whether frames carry tables of their own
  };
  // Two frames of 64 pixels can't have more than 128 colours, which fit one table. Three frames
  // with up to 200 colours of their own can need 600, more than the 256 a GIF table holds.
  std::vector<Case> cases;
  cases.push_back({"few colours in all: one global table",
                   {{rampFrame(8, 8, 0), 50}, {ownColoursFrame(8, 8, 1), 50}},
                   true,
                   false});
  cases.push_back({"each frame has its own 200 colours: a local table each",
                   {{ownColoursFrame(60, 40, 0), 50},
                    {ownColoursFrame(60, 40, 1), 50},
                    {ownColoursFrame(60, 40, 2), 50}},
                   true,
                   true});
  // Twelve frames of 25 pixels have up to 300 colours in all. A table for 25 colours needs 32
  // entries, or 96 bytes, against 25 pixels of image data.
  std::vector<AnimationFrame> tiny;
  for (int seed = 0; seed < 12; ++seed) tiny.push_back({ownColoursFrame(5, 5, seed), 50});
  cases.push_back(
      {"tiny frames, whose tables would outweigh them: one palette", tiny, false, false});
  cases.push_back(
      {"thousands of colours: one palette for all",
       {{rampFrame(48, 40, 0), 50}, {rampFrame(48, 40, 1), 50}, {rampFrame(48, 40, 2), 50}},
       false,
       false});
  test::TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap picture = withAnimation(c.frames, 0);
    TGIFImage writer;
    writer.importBitmap(picture);
    // Counted on the writer's own frames, before anything is saved or read back.
    int framesWithTables = 0;
    for (const auto& frame : writer.frames())
      framesWithTables += frame->localColorMap.colourCount() > 0 ? 1 : 0;
    if (c.localTables) {
      EXPECT_EQ(framesWithTables, static_cast<int>(c.frames.size()));
    } else {
      EXPECT_GT(writer.header().globalColorMap.colourCount(), 0);
      EXPECT_EQ(framesWithTables, 0);
    }
    const std::string path = folder.file("written.gif");
    writer.writeFile(path);
    const Bitmap back = readGifFile(path);
    expectSameAsPillow(back, readWithPillow(path));
    // The loops below index both pictures by the same frame number, so the counts must match
    // first.
    ASSERT_EQ(back.animation()->frameCount(), static_cast<int>(c.frames.size()));
    if (c.exact) {
      for (int i = 0; i < back.animation()->frameCount(); ++i)
        EXPECT_EQ(test::rgbPixels(frameOf(back, i)), test::rgbPixels(frameOf(picture, i))) << i;
      continue;
    }
    // One palette of 255 colours for all frames, close to theirs: within 6
    // levels on average, where the still writer's cube is some 12 away.
    EXPECT_LE(coloursOfFrames(back).size(), 255u);
    std::int64_t difference = 0, samples = 0;
    for (int i = 0; i < back.animation()->frameCount(); ++i) {
      const std::vector<std::uint8_t> written = test::rgbPixels(frameOf(back, i));
      const std::vector<std::uint8_t> original = test::rgbPixels(frameOf(picture, i));
      for (std::size_t k = 0; k < written.size(); ++k)
        difference += std::abs(int{written[k]} - int{original[k]});
      samples += static_cast<std::int64_t>(written.size());
    }
    // Compares sums, which avoids a division. The three 48 x 40 frames have 17280 channel samples,
    // so the differences must total less than 103680.
    EXPECT_LT(difference, 6 * samples);
  }
}

}  // namespace
}  // namespace pixmend
