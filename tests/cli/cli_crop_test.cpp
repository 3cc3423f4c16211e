// The convert command's --crop and --crop-aspect, run through the real
// program, in order with the other operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "formats/bmp/bmp_reader.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/image_writer.h"
#include "formats/jpeg/jpeg_reader.h"
#include "imageops/crop.h"
#include "imageops/rotation.h"
#include "metadata/exif_block.h"
#include "resample/view_fitting.h"
#include "support/exif_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using cli::Operation;
using test::shellQuote;

// Checks cropping at two levels: the option parser is called in-process, and the built binary is
// run through the shell on files made for the test. The pictures it writes are read back and
// compared with what the library's own crop, turn and fit functions give for the same input.
// Standard error is folded into the captured output, so failure messages can be searched there
// beside the exit status. A status of 2 means a refused command line, 1 a file that could not be
// converted.
test::CommandResult cli(const std::string& arguments) {
  return test::runCommand(std::string(PIXMEND_CLI_PATH) + " " + arguments + " 2>&1");
}

// Puts the options between the command name and a fixed input and output, so the parser sees a
// complete convert line. Nothing creates in.bmp, because these tests stop at parsing.
std::vector<std::string> convertArguments(std::initializer_list<std::string> operations) {
  std::vector<std::string> arguments = {"convert"};
  arguments.insert(arguments.end(), operations.begin(), operations.end());
  arguments.insert(arguments.end(), {"in.bmp", "-o", "out.bmp"});
  return arguments;
}

TEST(CliCropOptions, ParsedInOrderWithTheOthers) {
  const cli::Options o = cli::parseOptions(convertArguments(
      {"--rotate", "right", "--crop", "10x20+3+4", "--crop-aspect", "16:9", "--fit", "100x50"}));
  // ASSERT and not EXPECT, because the lines below index four elements and would read past the end
  // of a shorter vector.
  ASSERT_EQ(o.operations.size(), 4u);
  EXPECT_EQ(o.operations[0].kind, Operation::Kind::Rotate);
  const Operation& crop = o.operations[1];
  EXPECT_EQ(crop.kind, Operation::Kind::Crop);
  EXPECT_EQ(crop.width, 10);
  EXPECT_EQ(crop.height, 20);
  EXPECT_EQ(crop.x, 3);
  EXPECT_EQ(crop.y, 4);
  // A ratio travels in the same width and height fields as a size, so only the kind tells 16:9
  // from a crop of 16 x 9 pixels.
  const Operation& aspect = o.operations[2];
  EXPECT_EQ(aspect.kind, Operation::Kind::CropAspect);
  EXPECT_EQ(aspect.width, 16);
  EXPECT_EQ(aspect.height, 9);
  EXPECT_EQ(o.operations[3].kind, Operation::Kind::Fit);
  // The corner may be 0; the largest values take nine digits.
  const cli::Options corner =
      cli::parseOptions(convertArguments({"--crop", "999999999x1+0+999999999"}));
  // Nine digits always fit a 32-bit int, whose limit is 2147483647; ten may not, and the next test
  // expects ten to be refused. The parser knows no picture size, so a rectangle this far out
  // passes here and can fail only at conversion.
  EXPECT_EQ(corner.operations[0].width, 999999999);
  EXPECT_EQ(corner.operations[0].y, 999999999);
}

TEST(CliCropOptions, RefusesBadValues) {
  // Zero is refused for a size or a ratio term, although a corner may be 0. With --crop or
  // --crop-aspect alone, the word that follows is in.bmp, which is no valid value either.
  const std::vector<std::vector<std::string>> bad = {
      {"--crop"},
      {"--crop", ""},
      {"--crop", "10x20"},
      {"--crop", "10x20+3"},
      {"--crop", "10x20+3+"},
      {"--crop", "10x20+3+4+5"},
      {"--crop", "0x20+3+4"},
      {"--crop", "10x0+3+4"},
      {"--crop", "10x20+-3+4"},
      {"--crop", "10X20+3+4"},
      {"--crop", "x20+3+4"},
      {"--crop", "1234567890x20+3+4"},
      {"--crop", "10x20 +3+4"},
      {"--crop-aspect"},
      {"--crop-aspect", "16x9"},
      {"--crop-aspect", "16:"},
      {"--crop-aspect", ":9"},
      {"--crop-aspect", "0:9"},
      {"--crop-aspect", "16:9:1"},
      {"--crop-aspect", "65536:1"},
      {"--crop-aspect", "a:b"},
  };
  for (const auto& options : bad) {
    // Built by hand because convertArguments takes an initializer_list, which cannot be made from
    // a vector.
    std::vector<std::string> arguments = {"convert"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"in.bmp", "-o", "out.bmp"});
    SCOPED_TRACE(options[0] + " " + (options.size() > 1 ? options[1] : ""));
    EXPECT_THROW(cli::parseOptions(arguments), cli::UsageError);
  }
  // The same kind of refusal through the program, where it must end in status 2 and not in the 1
  // of a failed file.
  EXPECT_EQ(cli("convert --crop 10x20 a.bmp -o b.bmp").status, 2);
  const std::string help = cli::kHelpText;
  EXPECT_NE(help.find("--crop WxH+X+Y"), std::string::npos);
  EXPECT_NE(help.find("--crop-aspect W:H"), std::string::npos);
}

TEST(CliCrop, OperationsApplyInTheOrderGiven) {
  const test::TemporaryFolder folder;
  const Bitmap input = test::randomPicture(60, 40, 21);
  const std::string in = folder.file("in.bmp");
  writeBmpFile(input, in);
  const Bitmap right = turnImage(input, 90, kWhite);
  // Expected pictures come from the library, so these cases test the order and the wiring of the
  // operations, not the resampling itself.
  const auto fitted = [](const Bitmap& b, int w, int h) {
    return fitToView(b, 0, w, h, false).image;
  };
  // The rectangle is worked out from the picture passed in, so the same ratio cuts differently
  // after a fit or a turn.
  const auto centred = [](const Bitmap& b, int w, int h) {
    return croppedBitmap(b, centredAspectRect(b.width(), b.height(), w, h));
  };
  struct Case {
    const char* operations;
    Bitmap expected;
  };
  // Crop and turn, and ratio and fit, appear in both orders, so applying operations in a fixed
  // order by kind would fail. 1x1+59+39 is the last pixel of the 60 x 40 input, and 30x50+10+10
  // ends exactly at the turned picture's edges (10 + 30 = 40, 10 + 50 = 60). A 3:2 ratio is
  // already that of 60 x 40 and cuts nothing, so the crop after it still counts from the input's
  // own corner.
  const Case cases[] = {
      {"--crop 10x20+3+4", croppedBitmap(input, {3, 4, 10, 20})},
      {"--crop 60x40+0+0", input},
      {"--crop 1x1+59+39", croppedBitmap(input, {59, 39, 1, 1})},
      // The turned picture is 40 x 60: this rectangle fits it only.
      {"--rotate right --crop 30x50+10+10", croppedBitmap(right, {10, 10, 30, 50})},
      {"--crop 30x20+10+10 --rotate right",
       turnImage(croppedBitmap(input, {10, 10, 30, 20}), 90, kWhite)},
      {"--crop-aspect 1:1 --fit 20x20", fitted(centred(input, 1, 1), 20, 20)},
      {"--fit 30x30 --crop-aspect 1:1", centred(fitted(input, 30, 30), 1, 1)},
      {"--crop-aspect 3:4", centred(input, 3, 4)},
      {"--rotate left --crop-aspect 16:9", centred(turnImage(input, -90, kWhite), 16, 9)},
      {"--crop-aspect 3:2 --crop 5x5+1+1", croppedBitmap(input, {1, 1, 5, 5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operations);
    const std::string out = folder.file("out.bmp");
    // All cases share one output name; without this, a run that reported success but wrote nothing
    // would be compared with the previous case's picture.
    std::remove(out.c_str());
    const test::CommandResult r = cli(std::string("convert ") + c.operations + " " +
                                      shellQuote(in) + " -o " + shellQuote(out));
    ASSERT_EQ(r.status, 0) << r.output;
    const Bitmap got = readBmpFile(out);
    ASSERT_EQ(got.width(), c.expected.width());
    ASSERT_EQ(got.height(), c.expected.height());
    EXPECT_TRUE(test::rgbPixels(got) == test::rgbPixels(c.expected));
  }
}

// A JPEG with an EXIF orientation is cut upright, as it opens, unless
// --no-auto-orient reads it as stored.
TEST(CliCrop, AnOrientedJpegIsCutAsItOpens) {
  const test::TemporaryFolder folder;
  ASSERT_TRUE(test::writeFormatSamples(folder.path()));
  const std::string in = folder.file("orientation6.jpg");
  const std::string out = folder.file("out.bmp");
  struct Case {
    const char* options;
    // Passed to readJpegFile for the expected picture, so it must agree with whether the options
    // hold --no-auto-orient.
    bool upright;
    PixelRect rect;
  };
  // Stored 24 x 16, upright 16 x 24: each rectangle fits only its own.
  const Case cases[] = {{"--crop 10x20+3+2", true, {3, 2, 10, 20}},
                        {"--no-auto-orient --crop 20x10+3+2", false, {3, 2, 20, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const test::CommandResult r =
        cli(std::string("convert ") + c.options + " " + shellQuote(in) + " -o " + shellQuote(out));
    ASSERT_EQ(r.status, 0) << r.output;
    const Bitmap expected = croppedBitmap(readJpegFile(in, c.upright), c.rect);
    EXPECT_TRUE(test::rgbPixels(readBmpFile(out)) == test::rgbPixels(expected));
  }
  // The upright picture's rectangle is outside the stored one.
  EXPECT_EQ(
      cli("convert --no-auto-orient --crop 10x20+3+2 " + shellQuote(in) + " -o " + shellQuote(out))
          .status,
      1);
}

// A rectangle outside one picture fails that file; the others are written.
TEST(CliCrop, ARectangleOutsideFailsThatFileOnly) {
  const test::TemporaryFolder folder;
  writeBmpFile(test::randomPicture(20, 20, 1), folder.file("small.bmp"));
  writeBmpFile(test::randomPicture(60, 40, 2), folder.file("large.bmp"));
  const std::string out = folder.file("out");
  // The rectangle ends at column 5 + 25 = 30, outside the 20 pixel wide picture but inside the 60
  // pixel one. The failing file comes first with a single job, so the second is written only if
  // the run carries on after a failure. The output folder is not made beforehand; convert has to
  // create it.
  const test::CommandResult r =
      cli("convert -j 1 --crop 25x10+5+5 " + shellQuote(folder.file("small.bmp")) + " " +
          shellQuote(folder.file("large.bmp")) + " -d " + shellQuote(out));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("small.bmp: " + std::string(kCropOutsideMessage)), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("25x10+5+5"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(out + "/small.bmp"));
  EXPECT_EQ(readBmpFile(out + "/large.bmp").width(), 25);
}

// A photo's EXIF goes with the cut picture, the pixel size the new one.
TEST(CliCrop, TheWrittenMetadataTellsTheCutSize) {
  const test::TemporaryFolder folder;
  Bitmap photo = test::randomPicture(64, 48, 3);
  ImageMetadata metadata;
  // Records the old width of 64, so a value left unchanged by the crop would be seen as 64 instead
  // of 24.
  metadata.exif = test::cameraExif().longs(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, {64}).tiff();
  photo.setMetadata(shareMetadata(metadata));
  writeImageFile(photo, folder.file("photo.jpg"), kImageJpeg);
  const test::CommandResult r =
      cli("convert --crop 24x16+8+8 " + shellQuote(folder.file("photo.jpg")) + " -o " +
          shellQuote(folder.file("cut.jpg")));
  ASSERT_EQ(r.status, 0) << r.output;
  const Bitmap cut = readJpegFile(folder.file("cut.jpg"));
  ASSERT_EQ(cut.width(), 24);
  ASSERT_NE(cut.metadata(), nullptr);
  const std::optional<ExifBlock> exif = ExifBlock::open(cut.metadata()->exif);
  ASSERT_TRUE(exif.has_value());
  for (const auto& [tag, expected] :
       {std::pair{EXIF_TAG_PIXEL_X_DIMENSION, 24u}, std::pair{EXIF_TAG_PIXEL_Y_DIMENSION, 16u}}) {
    const ExifEntry* entry = exif->entry(EXIF_IFD_EXIF, tag);
    ASSERT_NE(entry, nullptr) << tag;
    // EXIF allows these two tags as SHORT or LONG, so the entry's own format decides how many
    // bytes are read, in the byte order of the block.
    const unsigned value = entry->format == EXIF_FORMAT_SHORT
                               ? exif_get_short(entry->data, exif->byteOrder())
                               : exif_get_long(entry->data, exif->byteOrder());
    EXPECT_EQ(value, expected) << tag;
  }
  // A field that has nothing to do with size must come through unchanged.
  const ExifEntry* make = exif->entry(EXIF_IFD_0, EXIF_TAG_MAKE);
  ASSERT_NE(make, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(make->data)), "Fernwick");
}

}  // namespace
}  // namespace pixmend
