// pixmend-cli keeps a photo's colour profile, EXIF and XMP through convert,
// made true of the written picture, and drops what --strip-gps, --strip and
// --to-srgb name; exiftool, an independent reader, reads the output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/jpeg/jpeg_writer.h"
#include "formats/load_dispatch.h"
#include "support/colour_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::shellQuote;

test::CommandResult exiftool(const std::string& arguments) {
  return test::runCommand("exiftool " + arguments);
}

// An Adobe RGB photo, 60 x 40 as stored, turned by its orientation 6 (the
// same in XMP), with the date, the camera, a thumbnail, the location in EXIF
// and XMP, the place's name and a title.
std::string writePhoto(const test::TemporaryFolder& folder) {
  const std::string photo = folder.file("photo.jpg");
  const std::string thumbnail = folder.file("thumbnail.jpg");
  writeJpegFile(test::inProfile(test::makeColourChart(60, 40), test::adobeRgbProfile()), photo, 95,
                false);
  writeJpegFile(test::makeColourChart(8, 8), thumbnail, 75, false);
  const test::CommandResult tagged = exiftool(
      "-q -overwrite_original -Orientation#=6 -XMP-tiff:Orientation#=6 "
      "-DateTimeOriginal='2024:05:01 06:30:00' -Make=Fernwick -ExifImageWidth=60 "
      "-ExifImageHeight=40 -GPSLatitude=35.3606 -GPSLatitudeRef=N -XMP-exif:GPSLatitude=35.3606N "
      "-XMP-photoshop:City=Kyoto -XMP-dc:Title='Lake at dawn' '-ThumbnailImage<=" +
      thumbnail + "' " + shellQuote(photo));
  EXPECT_EQ(tagged.status, 0) << tagged.output;
  return photo;
}

// Adobe RGB's red primary, as the profile's matrix gives it.
constexpr char kAdobeRed[] = "0.60963 0.31104 0.01947\n";

// The fields read, one a line, "-" for one the file lacks.
const char kFields[] =
    "-s3 -n -f -EXIF:Orientation -XMP-tiff:Orientation -ExifImageWidth -ExifImageHeight "
    "-ThumbnailImage -DateTimeOriginal -Make -XMP-dc:Title -EXIF:GPSLatitude "
    "-XMP-exif:GPSLatitude -XMP-photoshop:City -ICC_Profile:RedMatrixColumn ";

TEST(CliMetadata, ConvertKeepsWhatTheFlagsLeaveUprightAtTheWrittenSize) {
  if (exiftool("-ver >/dev/null 2>&1").status != 0) GTEST_SKIP() << "exiftool is not installed";
  test::TemporaryFolder folder;
  const std::string photo = writePhoto(folder);
  const test::CommandResult original = exiftool(kFields + shellQuote(photo));
  const std::string thumbnail = "(Binary data ";
  const std::size_t at = original.output.find(thumbnail);
  ASSERT_NE(at, std::string::npos) << original.output;
  ASSERT_EQ(original.output.substr(0, at), "6\n6\n60\n40\n");
  ASSERT_EQ(original.output.substr(original.output.find('\n', at) + 1),
            "2024:05:01 06:30:00\nFernwick\nLake at dawn\n35.3606\n35.3606\nKyoto\n" +
                std::string(kAdobeRed));

  // Upright, the photo is 40 x 60.
  const std::string kept = "1\n1\n40\n60\n-\n2024:05:01 06:30:00\nFernwick\nLake at dawn\n";
  const struct {
    const char* flags;
    std::string fields;
  } cases[] = {
      {"", kept + "35.3606\n35.3606\nKyoto\n" + std::string(kAdobeRed)},
      {"--strip-gps", kept + "-\n-\n-\n" + std::string(kAdobeRed)},
      {"--strip", "-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n" + std::string(kAdobeRed)},
      {"--to-srgb", kept + "35.3606\n35.3606\nKyoto\n-\n"},
      {"--to-srgb --strip", "-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n-\n"},
  };
  for (const char* extension : {"jpg", "png", "webp"}) {
    Bitmap embedded;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(extension) + " " + c.flags);
      const std::string out = folder.file(std::string("out.") + extension);
      const test::CommandResult converted =
          test::runCommand(shellQuote(PIXMEND_CLI_PATH) + " convert " + shellQuote(photo) + " " +
                           c.flags + " -o " + shellQuote(out) + " 2>&1");
      ASSERT_EQ(converted.status, 0) << converted.output;
      EXPECT_EQ(exiftool(kFields + shellQuote(out)).output, c.fields);
      // Converted to sRGB, a lossless file shows the colours the tagged one
      // does (the lossy ones each add their own losses).
      Bitmap written;
      readImage(out, written);
      if (std::string(c.flags).empty()) {
        embedded = written;
      } else if (std::string(c.flags) == "--to-srgb" && std::string(extension) == "png") {
        EXPECT_TRUE(written.iccProfile().empty());
        EXPECT_LT(test::meanDeltaE(written, embedded), 1.0);
      }
    }
  }
}

}  // namespace
}  // namespace pixmend
