// pixmend-cli on animated pictures: every operation on every frame, --frame,
// info's frame lines and the one-frame formats' notice.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "core/animation.h"
#include "core/error.h"
#include "formats/image_formats.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "imageops/rotation.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::shellQuote;

// Three unlike 40 x 30 frames shown 30, 60 and 90 ms, played four times.
Bitmap threeFrames() {
  // The middle frame is a photo and the others are random pictures from different seeds, so a
  // frame that is lost, repeated or out of order shows up in a pixel comparison.
  return withAnimation({{test::randomPicture(40, 30, 31), 30},
                        {test::grainyPhoto(40, 30), 60},
                        {test::randomPicture(40, 30, 33), 90}},
                       4);
}

// Wraps the options in a whole convert command so that the program's own parser turns them into
// operations. The string is split at white space and quotes mean nothing, so no option value may
// contain a space.
std::vector<cli::Operation> operationsOf(const std::string& options) {
  std::vector<std::string> arguments = {"convert", "in.gif"};
  std::istringstream words(options);
  for (std::string word; words >> word;) arguments.push_back(word);
  arguments.insert(arguments.end(), {"-o", "out.png"});
  return cli::parseOptions(arguments).operations;
}

// Runs each option string twice, once on the whole animation and once on each frame taken out as a
// still, and expects the same size, pixel format, palette and colours. The loop count and the
// delays have to come through unchanged.
TEST(CliAnimation, EveryOperationActsOnEachFrame) {
  const Bitmap source = threeFrames();
  for (const char* options :
       {"--resize 17x23", "--mode 2 --fit 20x20", "--rotate right", "--rotate left", "--reduce 0",
        "--reduce 1", "--reduce 2", "--mono", "--crop 30x20+5+6", "--crop-aspect 1:1",
        "--long-edge 12", "--rotate left --crop 10x10+1+2 --reduce 2 --zoom --fit 25x25"}) {
    const std::vector<cli::Operation> operations = operationsOf(options);
    // Work on a copy: source has to stay as it is, because its frames are the input of the stills
    // below and of the next option string.
    Bitmap result = source;
    cli::applyOperations(operations, result);
    ASSERT_TRUE(result.isAnimated()) << options;
    const Animation& animation = *result.animation();
    ASSERT_EQ(animation.frameCount(), 3) << options;
    EXPECT_EQ(animation.loopCount, 4) << options;
    EXPECT_EQ(animation.frames[1].delayMs, 60) << options;
    EXPECT_EQ(animation.durationMs(), 180) << options;
    for (int i = 0; i < 3; ++i) {
      Bitmap still = frameOf(source, i);
      cli::applyOperations(operations, still);
      const Bitmap& frame = frameOf(result, i);
      ASSERT_EQ(frame.width(), still.width()) << options << " frame " << i;
      ASSERT_EQ(frame.height(), still.height()) << options << " frame " << i;
      EXPECT_EQ(frame.pixelFormat(), still.pixelFormat()) << options << " frame " << i;
      EXPECT_EQ(frame.palette(), still.palette()) << options << " frame " << i;
      EXPECT_EQ(test::rgbPixels(frame), test::rgbPixels(still)) << options << " frame " << i;
    }
  }
  // The still path is the engine itself.
  Bitmap turned = threeFrames();
  // The loop compares applyOperations with itself and would miss an error common to both sides;
  // this compares it with a direct quarter turn by turnImage.
  cli::applyOperations(operationsOf("--rotate right"), turned);
  EXPECT_EQ(test::rgbPixels(frameOf(turned, 2)),
            test::rgbPixels(turnImage(frameOf(source, 2), 90, kWhite)));
}

TEST(CliAnimation, FrameTakesOneFrameCountedFromOneAsAStill) {
  EXPECT_EQ(cli::parseOptions({"convert", "a.gif", "--frame", "2", "-o", "b.png"}).frame, 2);
  EXPECT_FALSE(cli::parseOptions({"convert", "a.gif", "-o", "b.png"}).frame.has_value());
  // Zero, a word, a missing number and a --frame for info are each refused. A row needs at least
  // three arguments, since arguments[2] is printed on failure.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"convert", "a.gif", "--frame", "0", "-o", "b.png"},
                                             {"convert", "a.gif", "--frame", "x", "-o", "b.png"},
                                             {"convert", "a.gif", "--frame"},
                                             {"info", "a.gif", "--frame", "1"}}) {
    EXPECT_THROW(cli::parseOptions(arguments), cli::UsageError) << arguments[2];
  }

  ImageMetadata metadata;
  metadata.xmp = "<x/>";
  Bitmap source = threeFrames();
  source.setMetadata(shareMetadata(metadata));
  // The option counts from 1 and frameOf from 0, so --frame 3 is frameOf(source, 2). The still
  // shares the frame's pixels instead of copying them and carries the metadata set on the whole
  // picture.
  for (int frame = 1; frame <= 3; ++frame) {
    const Bitmap still = cli::chosenFrame(source, frame);
    EXPECT_FALSE(still.isAnimated()) << frame;
    EXPECT_TRUE(still.sharesPixelsWith(frameOf(source, frame - 1))) << frame;
    ASSERT_NE(still.metadata(), nullptr) << frame;
    EXPECT_EQ(still.metadata()->xmp, "<x/>") << frame;
  }
  // A still counts as a picture of one frame, so --frame 2 is out of range for it, and the message
  // then says "frame" and not "frames".
  const struct {
    Bitmap picture;
    int frame;
    const char* message;
  } refused[] = {
      {source, 4, "--frame 4 is out of range: the picture has 3 frames"},
      {source, 0, "--frame 0 is out of range: the picture has 3 frames"},
      {test::randomPicture(4, 4, 1), 2, "--frame 2 is out of range: the picture has 1 frame"},
  };
  for (const auto& c : refused) {
    try {
      cli::chosenFrame(c.picture, c.frame);
      // Reached only when chosenFrame returns; without it a frame wrongly taken would pass
      // unnoticed.
      ADD_FAILURE() << "frame " << c.frame << " was taken";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  const Bitmap still = test::randomPicture(4, 4, 1);
  EXPECT_TRUE(cli::chosenFrame(still, 1).sharesPixelsWith(still));
}

TEST(CliAnimation, MetadataLinesGiveFramesDurationAndLoops) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("anything.gif");
  const auto linesOf = [&](const Bitmap& picture) {
    std::ostringstream out;
    cli::writeMetadataLines(out, path, picture);
    return out.str();
  };
  EXPECT_EQ(linesOf(threeFrames()),
            "\tcolour-profile\tnone\n\tframes\t3\n\tduration\t180\n\tloop\t4\n");
  // Loop count 0 stands for endless play and is written as "forever"; two delays of 0 add up to a
  // duration of 0.
  const Bitmap forever =
      withAnimation({{test::randomPicture(4, 4, 1), 0}, {test::randomPicture(4, 4, 2), 0}}, 0);
  EXPECT_EQ(linesOf(forever),
            "\tcolour-profile\tnone\n\tframes\t2\n\tduration\t0\n\tloop\tforever\n");
  EXPECT_EQ(linesOf(test::randomPicture(4, 4, 1)), "\tcolour-profile\tnone\n");
}

// The real program on a GIF that Pillow made.
class CliAnimatedFile : public ::testing::Test {
 protected:
  // The script fills the folder with anim.gif and with frame1.png to frame3.png, which the first
  // test compares with. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    const std::string script = std::string(PIXMEND_TEST_TOOLS_DIR) + "/animated_gif_sample.py";
    ASSERT_EQ(test::runCommand("/usr/bin/python3 " + shellQuote(script) + " " +
                               shellQuote(folder.path().string()))
                  .status,
              0);
    readImage(gif, read);
    ASSERT_TRUE(read.isAnimated());
  }

  // Standard error is merged into the output, so a test sees notices and messages too. A call to
  // cli( finds this function, while cli:: still finds the namespace, because the name before :: is
  // looked up without regard to functions.
  test::CommandResult cli(const std::string& arguments) {
    return test::runCommand(shellQuote(PIXMEND_CLI_PATH) + " " + arguments + " 2>&1");
  }

  test::TemporaryFolder folder;
  // Uses folder in its initializer, so it has to be declared after it: members are initialized in
  // the order of declaration.
  const std::string gif = folder.file("anim.gif");
  Bitmap read;
};

TEST_F(CliAnimatedFile, InfoFrameAndOneFrameFormats) {
  const test::CommandResult info = cli("info --metadata " + shellQuote(gif));
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.output.find("\tframes\t3\n\tduration\t250\n\tloop\tforever\n"), std::string::npos)
      << info.output;

  for (int frame = 1; frame <= 3; ++frame) {
    const std::string out = folder.file("frame-out" + std::to_string(frame) + ".png");
    const test::CommandResult taken = cli("convert " + shellQuote(gif) + " --frame " +
                                          std::to_string(frame) + " -o " + shellQuote(out));
    ASSERT_EQ(taken.status, 0) << taken.output;
    // Both files go through the same Pillow decoder, so the pixels count and not how each PNG was
    // encoded.
    const test::PillowPicture expected =
        test::decodeWithPillow(folder.file("frame" + std::to_string(frame) + ".png"));
    const test::PillowPicture written = test::decodeWithPillow(out);
    ASSERT_TRUE(expected.read && written.read) << frame;
    EXPECT_EQ(written.rgb, expected.rgb) << frame;
  }
  const test::CommandResult missing =
      cli("convert " + shellQuote(gif) + " --frame 4 -o " + shellQuote(folder.file("x.png")));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, gif + ": --frame 4 is out of range: the picture has 3 frames\n");

  for (const char* extension : {"jpg", "bmp"}) {
    const std::string out = folder.file(std::string("first.") + extension);
    const test::CommandResult written =
        cli("convert " + shellQuote(gif) + " -o " + shellQuote(out));
    EXPECT_EQ(written.status, 0);
    // std::string makes this a comparison of text; two const char pointers would be compared by
    // address.
    const std::string label = extension == std::string("jpg") ? "JPEG" : "BMP";
    EXPECT_EQ(written.output,
              out + ": " + label + " holds one picture: wrote the first of 3 frames\n");
  }
}

TEST_F(CliAnimatedFile, OperationsKeepTheFramesInEveryTypeThatHoldsThem) {
  // The output has to match the still pixel for pixel, so the cases avoid loss: a frame within
  // 10x6 has at most 60 pixels, fewer than the 256 colours a GIF palette holds, and WebP is
  // written with --lossless.
  const struct {
    const char* options;
    const char* output;
  } cases[] = {{"--rotate right", "turned.png"},
               {"--fit 10x6", "fitted.gif"},
               {"--fit 10x6", "fitted.png"},
               {"--fit 10x6 --lossless", "fitted.webp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string out = folder.file(c.output);
    const test::CommandResult written =
        cli("convert " + shellQuote(gif) + " " + c.options + " -o " + shellQuote(out));
    ASSERT_EQ(written.status, 0) << written.output;
    // These types hold every frame, so the notice about the first frame must not appear.
    EXPECT_EQ(written.output, "");
    Bitmap back;
    readImage(out, back);
    ASSERT_TRUE(back.isAnimated());
    const Animation& animation = *back.animation();
    ASSERT_EQ(animation.frameCount(), 3);
    EXPECT_EQ(animation.loopCount, 0);
    // Each frame is the still the operation makes of the source's frame.
    const std::vector<cli::Operation> operations = operationsOf(c.options);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(animation.frames[static_cast<std::size_t>(i)].delayMs,
                read.animation()->frames[static_cast<std::size_t>(i)].delayMs)
          << i;
      Bitmap still = frameOf(read, i);
      cli::applyOperations(operations, still);
      EXPECT_EQ(test::rgbPixels(frameOf(back, i)), test::rgbPixels(still)) << i;
    }
  }
}

}  // namespace
}  // namespace pixmend
