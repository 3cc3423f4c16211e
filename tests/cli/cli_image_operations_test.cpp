// The convert command's JPEG input and output and its image operations, run
// through the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "core/file_io.h"
#include "formats/bmp/bmp_reader.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "imageops/colour_reduction.h"
#include "imageops/monochrome.h"
#include "imageops/rotation.h"
#include "support/jpeg_tools.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::shellQuote;

// Compares what the program writes with what direct library calls make of the same photo: image
// operations by format, width, palette and pixels, JPEG output byte for byte. Option parsing is
// tested in-process through cli::parseOptions, with one run of the program to confirm the exit
// status. Standard error is merged into the captured output, so requiring that output to be empty
// also catches stray warnings from a library.
test::CommandResult cli(const std::string& arguments) {
  return test::runCommand(std::string(PIXMEND_CLI_PATH) + " " + arguments + " 2>&1");
}

Bitmap readBmp(const std::string& path) {
  Bitmap b;
  b = readBmpFile(path);
  return b;
}

// Initialised before main runs, so testDataPath must not rely on anything that main or a test sets
// up.
const std::string kPhoto = test::testDataPath("jpeg/libjpeg-turbo/testorig.jpg");

// Each operation on the command line gives what the library gives.
TEST(CliImageOperations, OperationsMatchTheLibrary) {
  test::TemporaryFolder folder;
  const Bitmap photo = readJpegFile(kPhoto);
  struct Case {
    const char* options;
    Bitmap expected;
  };
  // Works on a copy because reduceColours changes its argument in place; each method has to start
  // from the full-colour photo.
  auto reduced = [&](int method) {
    Bitmap b = photo;
    reduceColours(b, method);
    return b;
  };
  Bitmap mono = photo;
  convertToMonochrome(mono);
  // Built in the order of the flags in the last case: the turn first, then the reduction to
  // monochrome.
  Bitmap rightThenMono = turnImage(photo, 90, kWhite);
  convertToMonochrome(rightThenMono);
  const Case cases[] = {
      {"--rotate right", turnImage(photo, 90, kWhite)},
      {"--rotate left", turnImage(photo, -90, kWhite)},
      {"--reduce 0", reduced(0)},
      {"--reduce 1", reduced(1)},
      {"--reduce 2", reduced(2)},
      {"--mono", mono},
      {"--rotate right --mono", rightThenMono},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string out = folder.file("out.bmp");
    const test::CommandResult r = cli(std::string("convert ") + c.options + " " +
                                      shellQuote(kPhoto) + " -o " + shellQuote(out));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    const Bitmap got = readBmp(out);
    // Format and palette are compared as well as colours, because a 24-bit file with the same RGB
    // values would pass the pixel check alone.
    EXPECT_EQ(got.pixelFormat(), c.expected.pixelFormat());
    EXPECT_EQ(got.width(), c.expected.width());
    EXPECT_EQ(got.palette(), c.expected.palette());
    EXPECT_TRUE(test::rgbPixels(got) == test::rgbPixels(c.expected));
  }
}

TEST(CliImageOperations, JpegOutputTakesQualityAndProgressive) {
  test::TemporaryFolder folder;
  const std::string bmp = folder.file("in.bmp");
  const Bitmap photo = readJpegFile(kPhoto);
  // BMP stores the pixels without loss, so the program compresses the same picture that
  // compressJpeg is given below.
  writeBmpFile(photo, bmp);
  struct Case {
    const char* options;
    int quality;
    bool progressive;
  };
  // The first row gives no options and so pins the defaults, quality 75 and not progressive.
  const Case cases[] = {
      {"", 75, false}, {"--quality 40", 40, false}, {"--progressive --quality 90", 90, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string out = folder.file("out.jpg");
    const test::CommandResult r =
        cli(std::string("convert ") + c.options + " " + shellQuote(bmp) + " -o " + shellQuote(out));
    ASSERT_EQ(r.status, 0) << r.output;
    // The same pixels and settings give the same bytes from the encoder, so a wrong quality, a
    // lost progressive flag or an extra segment would show here.
    EXPECT_TRUE(readFileBytes(out) == compressJpeg(photo, c.quality, c.progressive));
  }
  // -d with -f jpg names the output after the input.
  const test::CommandResult r =
      cli("convert -d " + shellQuote(folder.path().string()) + " -f jpg " + shellQuote(bmp));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(readJpegFile(folder.file("in.jpg")).width(), 227);
}

// libjpeg's warnings (here, a stream cut short) reach no console.
TEST(CliImageOperations, DamagedJpegWarnsNothingAndFailsWithTheJpegError) {
  test::TemporaryFolder folder;
  std::vector<std::uint8_t> data = readFileBytes(kPhoto);
  // Two thirds of the file keeps the headers and the start of the image data, enough for the
  // conversion to succeed with status 0.
  data.resize(data.size() * 2 / 3);
  writeFileBytes(folder.file("cut.jpg"), data);
  test::CommandResult r = cli("convert " + shellQuote(folder.file("cut.jpg")) + " -o " +
                              shellQuote(folder.file("cut.bmp")));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
  // These bytes begin like a BMP, yet the error expected is the JPEG one: a file named .jpg goes
  // to the JPEG reader here.
  writeFileBytes(folder.file("bad.jpg"), std::vector<std::uint8_t>{'B', 'M', 0, 0});
  r = cli("convert " + shellQuote(folder.file("bad.jpg")) + " -o " +
          shellQuote(folder.file("bad.bmp")));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("JPEG エラー #"), std::string::npos) << r.output;
}

TEST(CliImageOperations, ParsesOperationsInOrder) {
  const cli::Options o =
      cli::parseOptions({"convert", "--reduce", "2", "--rotate", "left", "--mono", "--rotate",
                         "right", "--quality", "100", "--progressive", "in.bmp", "-o", "out.jpg"});
  // Six options give four operations: quality and progressive are settings of the output and are
  // kept outside the list. The two --rotate options stay separate entries, left as -90 and right
  // as 90, and are not merged into one.
  ASSERT_EQ(o.operations.size(), 4u);
  EXPECT_EQ(o.operations[0].kind, cli::Operation::Kind::Reduce);
  EXPECT_EQ(o.operations[0].value, 2);
  EXPECT_EQ(o.operations[1].kind, cli::Operation::Kind::Rotate);
  EXPECT_EQ(o.operations[1].value, -90);
  EXPECT_EQ(o.operations[2].kind, cli::Operation::Kind::Mono);
  EXPECT_EQ(o.operations[3].value, 90);
  EXPECT_EQ(o.quality, 100);
  EXPECT_TRUE(o.progressive);
  const cli::Options defaults = cli::parseOptions({"convert", "in.bmp", "-o", "out.jpg"});
  EXPECT_EQ(defaults.quality, 75);
  EXPECT_FALSE(defaults.progressive);
}

TEST(CliImageOperations, RefusesBadValues) {
  // Quality runs from 1 to 100, so 0 and 101 sit just outside it. 0075 is refused although its
  // value would be 75, so the form of the text counts and not only the number.
  const std::vector<std::vector<std::string>> bad = {
      {"--rotate", "up"},  {"--rotate"},          {"--reduce", "3"},    {"--reduce", "-1"},
      {"--reduce", "x"},   {"--quality", "0"},    {"--quality", "101"}, {"--quality", ""},
      {"--quality", "7a"}, {"--quality", "0075"},
  };
  for (const auto& options : bad) {
    std::vector<std::string> arguments = {"convert"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"in.bmp", "-o", "out.bmp"});
    SCOPED_TRACE(options[0] + " " + (options.size() > 1 ? options[1] : ""));
    EXPECT_THROW(cli::parseOptions(arguments), cli::UsageError);
  }
  // A method outside 0 to 2 is a usage error, so the program ends with 2 and not with the 1 of a
  // file that fails.
  EXPECT_EQ(cli("convert --reduce 5 a.bmp -o b.bmp").status, 2);
}

}  // namespace
}  // namespace pixmend
