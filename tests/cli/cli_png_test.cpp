// pixmend-cli reads and writes PNG files.
#include <gtest/gtest.h>

#include "core/bitmap.h"
#include "formats/bmp/bmp_reader.h"
#include "formats/png/png_decoder.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// The 2>&1 folds standard error into the captured output, so a test can look for error messages in
// result.output. The arguments reach the shell as they are, which is why callers quote each path.
test::CommandResult cli(const std::string& arguments) {
  return test::runCommand(test::shellQuote(PIXMEND_CLI_PATH) + " " + arguments + " 2>&1");
}

std::string suite(const std::string& name) { return test::testDataPath("png/pngsuite/" + name); }

// The last field counts the palette entries the file itself has: 15 here, not the 16 that 4 bits
// allow. The second file has 16 bits a channel and is still listed as 24bit.
TEST(CliPng, InfoShowsSizeLayoutAndOwnPalette) {
  const auto result = cli("info " + test::shellQuote(suite("basn3p04.png")) + " " +
                          test::shellQuote(suite("basn2c16.png")));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, suite("basn3p04.png") + "\t32x32\t(4bit)\t15\n" + suite("basn2c16.png") +
                               "\t32x32\t(24bit)\t0\n");
}

TEST(CliPng, ConvertsPngToPngAndBmpAndBack) {
  test::TemporaryFolder folder;
  const std::string source = suite("basn3p08.png");
  const Bitmap original = readPngFile(source);
  ASSERT_EQ(
      cli("convert " + test::shellQuote(source) + " -o " + test::shellQuote(folder.file("a.png")))
          .status,
      0);
  const Bitmap png = readPngFile(folder.file("a.png"));
  EXPECT_EQ(png.pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_EQ(png.palette(), original.palette());
  EXPECT_EQ(test::rgbPixels(png), test::rgbPixels(original));

  ASSERT_EQ(cli("convert " + test::shellQuote(folder.file("a.png")) + " -d " +
                test::shellQuote(folder.path().string()) + " -f bmp")
                .status,
            0);
  Bitmap bmp;
  bmp = readBmpFile(folder.file("a.bmp"));
  // The BMP has to stay an 8-bit palette picture. Its colours are compared through the pixels, not
  // entry by entry as for the PNG above.
  EXPECT_EQ(bmp.pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_EQ(test::rgbPixels(bmp), test::rgbPixels(original));

  ASSERT_EQ(cli("convert " + test::shellQuote(folder.file("a.bmp")) + " -o " +
                test::shellQuote(folder.file("b.png")))
                .status,
            0);
  EXPECT_EQ(test::rgbPixels(readPngFile(folder.file("b.png"))), test::rgbPixels(original));
}

// This PngSuite picture has a wrong checksum in its image data. The failure has to come before
// anything appears under the output name.
TEST(CliPng, BrokenPngIsReportedAndLeavesNoOutput) {
  test::TemporaryFolder folder;
  const auto result = cli("convert " + test::shellQuote(suite("xcsn0g01.png")) + " -o " +
                          test::shellQuote(folder.file("out.png")));
  // Status 1 means that a file failed; a mistake in the command line gives 2.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("(crc error)"), std::string::npos) << result.output;
  EXPECT_FALSE(std::filesystem::exists(folder.file("out.png")));
}

}  // namespace
}  // namespace pixmend
