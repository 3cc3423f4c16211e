/*
 * Tags a copy of a sample photo with exiftool, reads it with the JPEG reader and saves the picture
 * as JPEG and as WebP. exiftool then prints the same fields from all three files, and each must
 * give the same text. The photo itself is in that loop, so a tag that never got into it shows up
 * there and is not blamed on a writer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/jpeg/jpeg_reader.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/webp/webp_writer.h"
#include "support/metadata_samples.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

class SavedMetadataTest : public test::MetadataSamplesTest {};

// exiftool, an independent reader, finds in our JPEG and WebP output the
// date taken, camera, location and XMP title that exiftool itself wrote into
// the photo we read.
TEST_F(SavedMetadataTest, ExiftoolReadsWhatJpegAndWebpKept) {
  if (test::runCommand("exiftool -ver >/dev/null 2>&1").status != 0)
    GTEST_SKIP() << "exiftool is not installed";
  test::TemporaryFolder folder;
  const std::string photo = folder.file("photo.jpg");
  // exiftool edits the file in place, so it works on a copy and the sample stays as it was.
  std::filesystem::copy_file(sample("prophoto.jpg"), photo);
  ASSERT_EQ(test::runCommand("exiftool -q -overwrite_original -DateTimeOriginal='2024:05:01 "
                             "06:30:00' -Make=Fernwick -Model='Lakeside 1' -GPSLatitude=35.3606 "
                             "-GPSLatitudeRef=N -GPSLongitude=138.7274 -GPSLongitudeRef=E "
                             "-XMP-dc:Title='Lake at dawn' " +
                             test::shellQuote(photo))
                .status,
            0);
  const Bitmap picture = readJpegFile(photo);
  ASSERT_NE(picture.metadata(), nullptr);
  const std::string jpeg = folder.file("saved.jpg");
  const std::string webp = folder.file("saved.webp");
  writeJpegFile(picture, jpeg, 90, false);
  writeWebpFile(picture, webp, 90, false);
  // One value a line, in the order the command below asks for them. The profile name comes from
  // the sample itself; the exiftool call above does not set it.
  const std::string expected =
      "2024:05:01 06:30:00\nFernwick\nLakeside 1\n35.3606\n138.7274\nLake at dawn\n"
      "ProPhoto RGB\n";
  for (const std::string& path : {photo, jpeg, webp}) {
    SCOPED_TRACE(path);
    const test::CommandResult read = test::runCommand(
        "exiftool -s3 -n -DateTimeOriginal -Make -Model -GPSLatitude -GPSLongitude "
        "-XMP-dc:Title -ICC_Profile:ProfileDescription " +
        test::shellQuote(path));
    ASSERT_EQ(read.status, 0);
    EXPECT_EQ(read.output, expected);
  }
}

}  // namespace
}  // namespace pixmend
