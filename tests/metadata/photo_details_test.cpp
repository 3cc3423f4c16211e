/*
 * Feeds EXIF blocks to readPhotoDetails and compares the whole PhotoDetails with what each block
 * should give. Most blocks are the one of cameraExif with a few tags changed, and the expected
 * value is cameraDetails with the matching change, so each such case also shows that the other
 * fields are left alone. A second set of blocks comes from a script run into a temporary folder.
 * Exposure times and the text of coordinates have small tables of their own.
 */
#include "metadata/photo_details.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "core/file_io.h"
#include "support/exif_support.h"
#include "support/test_support.h"

namespace pixmend {

// Failures show every field.
void PrintTo(const PhotoDetails& d, std::ostream* out) {
  *out << "{date '" << d.dateTaken << "', make '" << d.make << "', model '" << d.model
       << "', lens '" << d.lens << "', exposure '" << d.exposureTime << "', aperture '"
       << d.aperture << "', iso '" << d.iso << "', focal length '" << d.focalLength
       << "', location ";
  // The position is optional, and its absence is printed as such because zeros would be a real
  // place.
  if (d.location) {
    *out << d.location->latitude << ", " << d.location->longitude << "}";
  } else {
    *out << "none}";
  }
}

namespace {

using test::cameraExif;
using test::ExifBuilder;

// What cameraExif() says.
PhotoDetails cameraDetails() {
  // The date has the original's UTC offset joined to it; the cases below that damage the offset or
  // fall back to another date lose that part.
  return {.dateTaken = "2024-05-01 10:20:30+09:00",
          .make = "Fernwick",
          .model = "FW-1 Mark II",
          .lens = "Fernwick 50mm F1.8",
          .exposureTime = "1/250 s",
          .aperture = "f/2.8",
          .iso = "400",
          .focalLength = "50 mm",
          .location = GeoLocation{35.681236, 139.767125}};
}

// The camera's details with one change.
PhotoDetails cameraDetailsWith(const std::function<void(PhotoDetails&)>& change) {
  // Each call starts from a fresh value, so a change made for one case cannot reach another.
  PhotoDetails details = cameraDetails();
  change(details);
  return details;
}

// Coordinates are compared to the sixth decimal, as they are shown.
void expectSameDetails(const PhotoDetails& actual, const PhotoDetails& expected) {
  PhotoDetails rounded = actual;
  // The expected position replaces the one read only when both exist and have been compared by
  // distance. If just one side has a position, rounded keeps what was read and the comparison at
  // the end fails.
  if (rounded.location && expected.location) {
    // 5e-7 is half a unit of the sixth decimal: for 35.681236 a reading may be off by up to
    // 0.0000005 degrees.
    EXPECT_NEAR(actual.location->latitude, expected.location->latitude, 5e-7);
    EXPECT_NEAR(actual.location->longitude, expected.location->longitude, 5e-7);
    rounded.location = expected.location;
  }
  EXPECT_EQ(rounded, expected);
}

TEST(PhotoDetails, ReadsWhatTheBlockHoldsAndLeavesOutWhatIsMissingOrWrong) {
  using Make = std::function<std::vector<std::uint8_t>()>;
  // The blocks are functions, called in the loop under their case's trace, so a failure while
  // building or reading one is reported with its name.
  const struct {
    const char* what;
    Make block;
    PhotoDetails expected;
  } cases[] = {
      {"a camera's full block", [] { return cameraExif().tiff(); }, cameraDetails()},
      {"the same in big-endian order", [] { return cameraExif(EXIF_BYTE_ORDER_MOTOROLA).tiff(); },
       cameraDetails()},
      {"only a maker and the time of the file",
       [] {
         // Without DateTimeOriginal the date comes from DateTime. The colons between year, month
         // and day become dashes, and the fields without a tag stay empty.
         return ExifBuilder()
             .text(EXIF_IFD_0, EXIF_TAG_MAKE, "Fernwick")
             .text(EXIF_IFD_0, EXIF_TAG_DATE_TIME, "2023:12:31 23:59:59")
             .tiff();
       },
       [] {
         PhotoDetails d;
         d.dateTaken = "2023-12-31 23:59:59";
         d.make = "Fernwick";
         return d;
       }()},
      {"south and west",
       [] {
         // 33 degrees, 51 minutes and 24.24 seconds are 33 + 0.85 + 0.006733 = 33.856733, and S
         // makes it negative. The longitude has its fraction in the degrees, 7036/100 = 70.36,
         // with zero minutes and seconds, and W makes it negative too.
         return cameraExif()
             .text(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF, "S")
             .rationals(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE, {{33, 1}, {51, 1}, {2424, 100}})
             .text(EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE_REF, "W")
             .rationals(EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE, {{7036, 100}, {0, 1}, {0, 1}})
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) {
         d.location = GeoLocation{-33.856733, -70.36};
       })},
      {"zero denominators",
       [] {
         // A rational over zero has no value, so its field stays empty. In the latitude only the
         // seconds are 0/0, yet the whole position goes, the good longitude included.
         return cameraExif()
             .rationals(EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, {{1, 0}})
             .rationals(EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, {{28, 0}})
             .rationals(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, {{0, 0}})
             .rationals(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE, {{35, 1}, {40, 1}, {0, 0}})
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) {
         d.exposureTime = d.aperture = d.focalLength = "";
         d.location.reset();
       })},
      {"a latitude beyond the pole",
       [] {
         // One second past 90 degrees is about 90.000278, just outside the range of a latitude.
         return cameraExif()
             .rationals(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE, {{90, 1}, {0, 1}, {1, 1}})
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) { d.location.reset(); })},
      {"sixty minutes",
       [] {
         // The sum would be 11 degrees, well within a longitude's range, so it is the minutes part
         // itself that must be refused at 60.
         return cameraExif()
             .rationals(EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE, {{10, 1}, {60, 1}, {0, 1}})
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) { d.location.reset(); })},
      {"a longitude without its ref",
       [] { return cameraExif().remove(EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE_REF).tiff(); },
       cameraDetailsWith([](PhotoDetails& d) { d.location.reset(); })},
      {"a latitude ref that is no side",
       [] { return cameraExif().text(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF, "X").tiff(); },
       cameraDetailsWith([](PhotoDetails& d) { d.location.reset(); })},
      {"two parts of three",
       [] {
         // Missing seconds are not taken as zero: a coordinate needs its three parts.
         return cameraExif()
             .rationals(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE, {{35, 1}, {40, 1}})
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) { d.location.reset(); })},
      {"texts and numbers in the wrong formats",
       [] {
         // The values look plausible, 70 and 87 being the character codes of F and W, but the
         // format of the entry decides and nothing is converted. Lens, focal length and date keep
         // their right formats and stay.
         return cameraExif()
             .shorts(EXIF_IFD_0, EXIF_TAG_MAKE, {70, 87})
             .rationals(EXIF_IFD_0, EXIF_TAG_MODEL, {{1, 1}})
             .text(EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, "1/250")
             .shorts(EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, {28})
             .text(EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, "400")
             .shorts(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE, {35, 40, 52})
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) {
         d.make = d.model = d.exposureTime = d.aperture = d.iso = "";
         d.location.reset();
       })},
      // An unknown date is written as blanks or zeros; the file's own time
      // stands in for it, without the original's offset.
      {"an unknown date taken",
       [] {
         return cameraExif()
             .text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "0000:00:00 00:00:00")
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) { d.dateTaken = "2024-06-02 08:00:00"; })},
      {"no date at all",
       [] {
         // Neither date can be used: the original is blanks between colons and the file's time has
         // month 13, so there is nothing left to fall back on.
         return cameraExif()
             .text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "    :  :     :  :  ")
             .text(EXIF_IFD_0, EXIF_TAG_DATE_TIME, "2024:13:01 10:00:00")
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) { d.dateTaken = ""; })},
      {"a damaged offset is left off",
       [] {
         // A bad offset does not spoil the date it belongs to; only the +09:00 is missing from the
         // result.
         return cameraExif().text(EXIF_IFD_EXIF, EXIF_TAG_OFFSET_TIME_ORIGINAL, "9 hours").tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) { d.dateTaken = "2024-05-01 10:20:30"; })},
      // Phones write UTF-8; control characters would break the lines of
      // pixmend-cli's output; bytes that are no UTF-8 are no text.
      {"UTF-8, control characters and bytes that are no text",
       [] {
         // Outer blanks and the newline are cut and the tab inside becomes a space. 0xFF occurs
         // nowhere in UTF-8, so the model is dropped as a whole rather than shortened to X. 0xC0
         // starts no valid sequence, so the lens maker counts as missing and the lens is its model
         // alone.
         return cameraExif()
             .text(EXIF_IFD_0, EXIF_TAG_MAKE, "  \xE5\xAF\x8C\xE5\xA3\xAB\tfilm\n ")
             .text(EXIF_IFD_0, EXIF_TAG_MODEL, "X\xFF\xFE")
             .text(EXIF_IFD_EXIF, EXIF_TAG_LENS_MAKE, "\xC0\xAF")
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) {
         d.make = "\xE5\xAF\x8C\xE5\xA3\xAB film";
         d.model = "";
         d.lens = "Fernwick 50mm F1.8";
       })},
      // A crafted block must not make the dialog miles wide: texts end
      // within 256 bytes, never inside a character.
      {"a model far too long",
       [] {
         // The odd run of 201 single bytes puts the 256-byte limit in the middle of a two-byte
         // character. With 27 of them the text has 201 + 54 = 255 bytes; a 28th would end at 257,
         // so it is left out entirely.
         std::string model(201, 'a');
         for (int i = 0; i < 100; ++i) model += "\xC3\xA9";
         return cameraExif().text(EXIF_IFD_0, EXIF_TAG_MODEL, model).tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) {
         d.model = std::string(201, 'a');
         for (int i = 0; i < 27; ++i) d.model += "\xC3\xA9";
       })},
      {"a lens whose model does not name its maker",
       [] { return cameraExif().text(EXIF_IFD_EXIF, EXIF_TAG_LENS_MAKE, "Zeiss").tiff(); },
       cameraDetailsWith([](PhotoDetails& d) { d.lens = "Zeiss Fernwick 50mm F1.8"; })},
      {"the aperture as an APEX value, a speed above 65535",
       [] {
         // With FNumber gone the aperture is worked out from the APEX value: 2 to the power 3/2 is
         // 2.83, shown as f/2.8. 65535 is the most a SHORT can hold, so the speed is taken from
         // the LONG tag instead.
         return cameraExif()
             .remove(EXIF_IFD_EXIF, EXIF_TAG_FNUMBER)
             .rationals(EXIF_IFD_EXIF, EXIF_TAG_APERTURE_VALUE, {{3, 1}})
             .shorts(EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, {65535})
             .longs(EXIF_IFD_EXIF, EXIF_TAG_RECOMMENDED_EXPOSURE_INDEX, {102400})
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) {
         d.aperture = "f/2.8";
         d.iso = "102400";
       })},
      {"tags written in the other main IFD",
       [] {
         // Date and model have swapped IFDs, and the result must still equal the unchanged
         // details, with the offset joined to the moved date.
         return cameraExif()
             .remove(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL)
             .text(EXIF_IFD_0, EXIF_TAG_DATE_TIME_ORIGINAL, "2024:05:01 10:20:30")
             .remove(EXIF_IFD_0, EXIF_TAG_MODEL)
             .text(EXIF_IFD_EXIF, EXIF_TAG_MODEL, "FW-1 Mark II")
             .tiff();
       },
       cameraDetails()},
      // GPS tags share their numbers with the interoperability IFD's: only
      // the GPS IFD's count.
      {"a position outside the GPS IFD",
       [] {
         // The moved latitude is well formed and the longitude stays where it belongs, so only the
         // wrong IFD can be the reason for dropping the position.
         return cameraExif()
             .remove(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF)
             .remove(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE)
             .text(EXIF_IFD_EXIF, EXIF_TAG_GPS_LATITUDE_REF, "N")
             .rationals(EXIF_IFD_EXIF, EXIF_TAG_GPS_LATITUDE, {{35, 1}, {40, 1}, {0, 1}})
             .tiff();
       },
       cameraDetailsWith([](PhotoDetails& d) { d.location.reset(); })},
      {"a damaged block",
       [] {
         // After the 8-byte header and a 2-byte entry count, 20 bytes leave 10, less than the 12
         // one entry takes. The reader must answer with empty details and not throw.
         std::vector<std::uint8_t> block = cameraExif().tiff();
         block.resize(20);
         return block;
       },
       {}},
      {"random bytes", [] { return test::randomBytes(400, 22); }, {}},
      {"nothing", [] { return std::vector<std::uint8_t>(); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectSameDetails(readPhotoDetails(c.block()), c.expected);
  }
}

// The fuzz target's seeds are written by exiftool, an implementation
// independent of libexif and of the blocks above.
TEST(PhotoDetails, ReadWhatExiftoolWrote) {
  test::TemporaryFolder folder;
  // The script gets the output folder as its argument; both paths are quoted so that blanks in
  // them do not split the command.
  const test::CommandResult made =
      test::runCommand(test::shellQuote(std::string(PIXMEND_SOURCE_DIR) + "/fuzz/make-exif-seeds") +
                       " " + test::shellQuote(folder.path().string()));
  // Without the seeds the cases below could only fail on missing files, so the test stops here and
  // shows the script's output.
  ASSERT_EQ(made.status, 0) << made.output;
  const PhotoDetails noGps = cameraDetailsWith([](PhotoDetails& d) { d.location.reset(); });
  const struct {
    const char* file;
    PhotoDetails expected;
  } cases[] = {
      {"camera-intel.exif", cameraDetails()},
      {"camera-motorola.exif", cameraDetails()},
      {"south-west.exif", cameraDetailsWith([](PhotoDetails& d) {
         d.location = GeoLocation{-33.856733, -70.36};
       })},
      {"with-thumbnail.exif", noGps},
      {"high-speed.exif", cameraDetailsWith([](PhotoDetails& d) {
         d.iso = "102400";
         d.location.reset();
       })},
      {"only-a-date.exif",
       [] {
         PhotoDetails d;
         d.dateTaken = "2023-12-31 23:59:59";
         return d;
       }()},
      {"progressive-cat.exif",
       [] {
         PhotoDetails d;
         d.dateTaken = "2013-10-09 11:13:48";
         return d;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> block = readFileBytes(folder.file(c.file));
    // An unreadable block gives empty details without an error, so opening it first tells a broken
    // seed from a wrong reading.
    ASSERT_TRUE(ExifBlock::open(block));
    expectSameDetails(readPhotoDetails(block), c.expected);
  }
}

TEST(PhotoDetails, ExposureTimesReadAsCamerasShowThem) {
  // 10/2500 is reduced to 1/250. A quarter of a second is still shown as a fraction, while 1/3 and
  // 1/2 turn into decimals with one place; a whole number such as 30 has none. A time of zero is
  // no exposure and gives an empty text.
  const struct {
    ExifRational time;
    const char* shown;
  } cases[] = {
      {{1, 250}, "1/250 s"}, {{10, 2500}, "1/250 s"}, {{1, 8000}, "1/8000 s"},
      {{1, 4}, "1/4 s"},     {{1, 3}, "0.3 s"},       {{1, 2}, "0.5 s"},
      {{13, 10}, "1.3 s"},   {{30, 1}, "30 s"},       {{0, 1}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const auto block =
        ExifBuilder().rationals(EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, {c.time}).tiff();
    EXPECT_EQ(readPhotoDetails(block).exposureTime, c.shown);
  }
}

TEST(PhotoDetails, DegreesShowSixPlacesWithoutANegativeZero) {
  // The third value rounds to zero at six places, where plain formatting would keep the sign and
  // print -0.000000.
  const struct {
    double degrees;
    const char* text;
  } cases[] = {{35.681236, "35.681236"},
               {-33.8734, "-33.873400"},
               {-0.0000001, "0.000000"},
               {180, "180.000000"}};
  for (const auto& c : cases) EXPECT_EQ(degreesText(c.degrees), c.text);
}

}  // namespace
}  // namespace pixmend
