// pixmend-cli reading GIF and MAG files and writing GIF files.
#include <gtest/gtest.h>

#include "core/bitmap.h"
#include "formats/bmp/bmp_reader.h"
#include "formats/gif/gif_image.h"
#include "formats/load_dispatch.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// Runs the built program on GIF and MAG samples and checks its printed lines, its exit status and
// the pictures it writes. Written files are read back through the library and compared as RGB with
// the source, so a reordered palette would not count as a difference. Standard error joins the
// captured output, which lets error texts and info lines be searched in the same string.
test::CommandResult cli(const std::string& arguments) {
  return test::runCommand(test::shellQuote(PIXMEND_CLI_PATH) + " " + arguments + " 2>&1");
}

TEST(CliGifMag, InfoReadsGifAndMag) {
  const test::CommandResult gif =
      cli("info " + test::shellQuote(test::testDataPath("gif/giflib/porsche.gif")));
  EXPECT_EQ(gif.status, 0) << gif.output;
  // The search starts at the tab after the path, so it does not depend on where the test data
  // lies.
  EXPECT_NE(gif.output.find("\t320x200\t(8bit)\t256"), std::string::npos) << gif.output;
  const test::CommandResult mag =
      cli("info " + test::shellQuote(test::testDataPath("mag/pymag/pymag_16c_320x200.mag")));
  EXPECT_EQ(mag.status, 0) << mag.output;
  EXPECT_NE(mag.output.find("\t320x200\t(4bit)\t16"), std::string::npos) << mag.output;
}

TEST(CliGifMag, ConvertsMagToGifAndGifToBmp) {
  test::TemporaryFolder folder;
  const std::string mag = test::testDataPath("mag/pymag/pymag_256c_224x152.mag");
  const test::CommandResult toGif =
      cli("convert " + test::shellQuote(mag) + " -o " + test::shellQuote(folder.file("out.gif")));
  ASSERT_EQ(toGif.status, 0) << toGif.output;
  // The MAG picture is the reference for both steps, so a loss in either the GIF or the BMP would
  // show.
  Bitmap source, written;
  readImage(mag, source);
  readImage(folder.file("out.gif"), written);
  EXPECT_EQ(written.pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_EQ(test::rgbPixels(written), test::rgbPixels(source));

  // Reads the GIF written above, which is why that step had to succeed first. With -d and -f the
  // name is the input's with a new extension, here out.bmp.
  const test::CommandResult toBmp =
      cli("convert " + test::shellQuote(folder.file("out.gif")) + " -d " +
          test::shellQuote(folder.path().string()) + " -f bmp");
  ASSERT_EQ(toBmp.status, 0) << toBmp.output;
  Bitmap bmp;
  bmp = readBmpFile(folder.file("out.bmp"));
  EXPECT_EQ(test::rgbPixels(bmp), test::rgbPixels(source));
}

TEST(CliGifMag, AMagInputIsWrittenInItsOwnTypeOnlyWhenAFormatIsGiven) {
  test::TemporaryFolder folder;
  const std::string mag = test::testDataPath("mag/pymag/pymag_16c_320x200.mag");
  const std::string directory = test::shellQuote(folder.path().string());
  // Without -f the output keeps the input's type, and MAG has no writer. The message names the
  // output path in the folder, not the input.
  const test::CommandResult own = cli("convert " + test::shellQuote(mag) + " -d " + directory);
  EXPECT_EQ(own.status, 1);
  EXPECT_NE(
      own.output.find("no writer for the file type of " + folder.file("pymag_16c_320x200.mag")),
      std::string::npos)
      << own.output;
  const test::CommandResult png =
      cli("convert " + test::shellQuote(mag) + " -d " + directory + " -f png");
  ASSERT_EQ(png.status, 0) << png.output;
  Bitmap source, written;
  readImage(mag, source);
  readImage(folder.file("pymag_16c_320x200.png"), written);
  EXPECT_EQ(test::rgbPixels(written), test::rgbPixels(source));
}

TEST(CliGifMag, BrokenFilesFailWithTheirMessage) {
  test::TemporaryFolder folder;
  const test::CommandResult gif =
      cli("convert " +
          test::shellQuote(test::testDataPath("gif/image-gif/issue-117-out-of-range.gif")) +
          " -o " + test::shellQuote(folder.file("x.bmp")));
  EXPECT_EQ(gif.status, 1);
  EXPECT_NE(gif.output.find("Circular decoder table entry"), std::string::npos) << gif.output;
  const std::string fake = folder.file("fake.mag");
  // The opening letters alone must not pass for a MAG file. The text holds no % or backslash, so
  // printf writes it as it stands.
  test::runCommand("printf 'MAKI01  not a picture' > " + test::shellQuote(fake));
  const test::CommandResult mag = cli("info " + test::shellQuote(fake));
  EXPECT_EQ(mag.status, 1);
  EXPECT_NE(mag.output.find("MAG image error:is not MAG."), std::string::npos) << mag.output;
}

}  // namespace
}  // namespace pixmend
