/*
 * Runs the command-line program on pictures with colour profiles and photo metadata, and checks
 * through Pillow and exiftool that a conversion keeps what it should. The fixture has a Python
 * script make the sources in a temporary folder; each test converts them with shell commands and
 * reads the written files back. Colours are judged by their mean difference from reference
 * pictures that the program itself fitted, metadata tag by tag. The helpers pass pixels and
 * profiles from Python to the tests as plain files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/image_writer.h"
#include "support/colour_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::shellQuote;

test::CommandResult cli(const std::string& arguments) {
  return test::runCommand(shellQuote(PIXMEND_CLI_PATH) + " " + arguments + " 2>&1");
}

std::string tool(const std::string& name) {
  return "/usr/bin/python3 " + shellQuote(std::string(PIXMEND_TEST_TOOLS_DIR) + "/" + name);
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before a later command reads it.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A file that is missing or empty gives an empty vector; for a .icc file that means no profile.
std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture as Pillow decodes it, with the profile it found.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint8_t> profile;
};

// Decodes all the pictures in one run of the script, which prints a width and a height for each
// path in order and leaves the pixels and the profile beside it as path.rgb and path.icc. A failed
// run gives an empty vector, so callers compare the count with what they asked for before
// indexing.
std::vector<Decoded> decodeAll(const std::vector<std::string>& paths) {
  std::string command = tool("pil_decode_tagged.py");
  for (const std::string& path : paths) command += " " + shellQuote(path);
  const test::CommandResult result = test::runCommand(command);
  std::vector<Decoded> pictures;
  if (result.status != 0) return pictures;
  std::istringstream sizes(result.output);
  for (const std::string& path : paths) {
    Decoded picture;
    sizes >> picture.width >> picture.height;
    picture.rgb = readBytes(path + ".rgb");
    picture.profile = readBytes(path + ".icc");
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

// The colour chart as an untagged PNG, and the same colours as tagged
// JPEG, PNG and WebP files in Adobe RGB, ProPhoto RGB and Display P3, made
// by Pillow; and camera.{jpg,png,webp} with a phone's EXIF and XMP.
class TaggedSamples : public ::testing::Test {
 protected:
  void SetUp() override {
    chart_ = folder_.file("chart.png");
    writeImage(test::makeColourChart(384, 256), chart_, kImagePng);
    // The script takes profiles as name=path, so the generated one has to be a file first. The
    // name becomes the start of the sample's file names, as in p3-jpeg.jpg.
    writeBytes(folder_.file("p3.icc"), test::displayP3Profile());
    const std::string command =
        tool("tagged_samples.py") + " " + shellQuote(chart_) + " " +
        shellQuote(folder_.path().string()) +
        " adobe=" + shellQuote(test::testDataPath("icc/colord/AdobeRGB1998.icc")) +
        " prophoto=" + shellQuote(test::testDataPath("icc/colord/ProPhotoRGB.icc")) +
        " p3=" + shellQuote(folder_.file("p3.icc")) + " 2>&1";
    const test::CommandResult made = test::runCommand(command);
    ASSERT_EQ(made.status, 0) << made.output;
  }

  test::TemporaryFolder folder_;
  std::string chart_;
};

// Every tagged source, fitted and written by every writer, means the colours
// the source means (read through its profile by Pillow, then fitted the same
// way as sRGB): read through the profile the output carries, or as sRGB
// when it carries none.
TEST_F(TaggedSamples, FittedOutputKeepsTheTrueColoursInEveryWriter) {
  std::vector<std::string> sources;
  std::string inputs;
  std::string truths;
  for (const char* space : {"adobe", "prophoto", "p3"}) {
    for (const auto& [kind, extension] :
         {std::pair{"-jpeg", ".jpg"}, std::pair{"-png", ".png"}, std::pair{"-webp", ".webp"}}) {
      // Three spaces by three file types make nine sources; adobe with -jpeg gives adobe-jpeg.jpg,
      // and its true colours are in adobe-jpeg-truth.png.
      const std::string name = std::string(space) + kind;
      sources.push_back(name);
      inputs += " " + shellQuote(folder_.file(name + extension));
      truths += " " + shellQuote(folder_.file(name + "-truth.png"));
    }
  }
  const struct {
    const char* format;
    const char* options;
    // The mean colour difference each picture must stay below: 2.5 for JPEG and lossy WebP, 1.0
    // for the others.
    double limit;
    bool tagged;
    // GIF reduces to 256 colours: its output is measured against the true
    // colours reduced by the same writer, the rest against them as they are.
    const char* referenceFormat;
  } writers[] = {
      {"png", "", 1.0, true, "png"},           {"jpg", "", 2.5, true, "png"},
      {"webp", "", 2.5, true, "png"},          {"webp", "--lossless", 1.0, true, "png"},
      {"bmp", "", 1.0, false, "png"},          {"gif", "", 1.0, false, "gif"},
      {"png", "--to-srgb", 1.0, false, "png"}, {"jpg", "--to-srgb", 2.5, false, "png"},
  };
  // The references get the same --fit by the same program, so resampling counts on both sides and
  // the difference left is that of colour handling and encoding.
  for (const char* format : {"png", "gif"}) {
    const auto fitted =
        cli("convert" + truths + " --fit 192x128 -d " +
            shellQuote(folder_.file(std::string("truth-") + format)) + " -f " + format);
    ASSERT_EQ(fitted.status, 0) << fitted.output;
  }
  int run = 0;
  for (const auto& writer : writers) {
    SCOPED_TRACE(std::string(writer.format) + " " + writer.options);
    // Numbered, because jpg, png and webp each occur twice among the writers and would share a
    // folder named after the format.
    const std::string out = folder_.file("out" + std::to_string(run++));
    const auto converted = cli("convert" + inputs + " --fit 192x128 " + writer.options + " -d " +
                               shellQuote(out) + " -f " + writer.format);
    ASSERT_EQ(converted.status, 0) << converted.output;
    std::vector<std::string> outputs;
    std::vector<std::string> references;
    for (const std::string& source : sources) {
      outputs.push_back(out + "/" + source + "." + writer.format);
      references.push_back(folder_.file(std::string("truth-") + writer.referenceFormat + "/" +
                                        source + "-truth." + writer.referenceFormat));
    }
    const std::vector<Decoded> pictures = decodeAll(outputs);
    const std::vector<Decoded> truth = decodeAll(references);
    ASSERT_EQ(pictures.size(), outputs.size());
    ASSERT_EQ(truth.size(), outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      SCOPED_TRACE(outputs[i]);
      ASSERT_EQ(pictures[i].width, 192);
      ASSERT_EQ(pictures[i].rgb.size(), truth[i].rgb.size());
      EXPECT_EQ(!pictures[i].profile.empty(), writer.tagged);
      // The empty profile on the reference side reads the true colours as sRGB.
      EXPECT_LT(test::meanDeltaE(pictures[i].rgb, pictures[i].profile, truth[i].rgb, {}),
                writer.limit);
    }
  }
}

// Metadata read by exiftool, an independent reader: tag name to value, "-"
// for an absent tag.
std::map<std::string, std::string> exifToolRead(const std::string& path) {
  // The order counts: -T prints one tab-separated line with the values in the order asked for, and
  // the loop below pairs them with the tags by position. -n keeps numbers plain, such as an
  // orientation of 1 instead of its description.
  static const std::vector<std::string> kTags = {"EXIF:DateTimeOriginal",
                                                 "EXIF:Make",
                                                 "EXIF:Model",
                                                 "EXIF:GPSLatitude",
                                                 "EXIF:Orientation",
                                                 "EXIF:ExifImageWidth",
                                                 "EXIF:ExifImageHeight",
                                                 "EXIF:ThumbnailLength",
                                                 "XMP:Title",
                                                 "XMP:GPSLatitude",
                                                 "XMP:Orientation",
                                                 "ICC_Profile:ProfileDescription"};
  std::string command = "exiftool -T -n";
  for (const std::string& tag : kTags) command += " -" + tag;
  const test::CommandResult result = test::runCommand(command + " " + shellQuote(path));
  std::map<std::string, std::string> values;
  std::istringstream line(result.output);
  for (const std::string& tag : kTags) {
    std::string value;
    // The last column brings the line's end with it, which must go or an absent tag would not
    // equal "-". When the output runs out, the value is an empty string.
    std::getline(line, value, '\t');
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    values[tag] = value;
  }
  return values;
}

TEST_F(TaggedSamples, SavesKeepThePhotosDataUprightAndAskedDropsExactlyWhatTheyName) {
  if (test::runCommand("exiftool -ver").status != 0) GTEST_SKIP() << "exiftool is missing";
  const std::string gone = "-";
  const struct {
    const char* source;
    const char* format;
    const char* options;
    // Whether the photo's data, and in the next field the GPS position, is expected in the output:
    // --strip drops both, --strip-gps just the position.
    bool exif;
    bool location;
    // JPEG's reader turns the picture upright by its EXIF orientation; the
    // PNG and WebP readers take the rows as stored.
    bool turned;
  } cases[] = {
      {"camera.jpg", "jpg", "", true, true, true},
      {"camera.jpg", "png", "", true, true, true},
      {"camera.jpg", "webp", "", true, true, true},
      {"camera.png", "jpg", "", true, true, false},
      {"camera.png", "png", "", true, true, false},
      {"camera.webp", "webp", "", true, true, false},
      {"camera.webp", "png", "", true, true, false},
      {"camera.jpg", "jpg", "--strip-gps", true, false, true},
      {"camera.png", "webp", "--strip-gps", true, false, false},
      {"camera.jpg", "png", "--strip", false, false, true},
      {"camera.webp", "jpg", "--strip", false, false, false},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.format + " " + c.options);
    const std::string out = folder_.file("out" + std::to_string(run++) + "." + c.format);
    const auto converted = cli("convert " + shellQuote(folder_.file(c.source)) + " --fit 48x48 " +
                               c.options + " -o " + shellQuote(out));
    ASSERT_EQ(converted.status, 0) << converted.output;
    auto tags = exifToolRead(out);
    // The chart is 192x128, fitted into 48x48 48x32; turned upright by its
    // Orientation 6, 32x48.
    const int width = c.turned ? 32 : 48;
    const int height = c.turned ? 48 : 32;
    if (c.exif) {
      EXPECT_EQ(tags["EXIF:DateTimeOriginal"], "2026:07:14 09:30:05");
      EXPECT_EQ(tags["EXIF:Make"], "Fernwick");
      EXPECT_EQ(tags["EXIF:Model"], "FW-1");
      // A turned picture is upright already; an orientation other than 1 would make a viewer turn
      // it a second time.
      EXPECT_EQ(tags["EXIF:Orientation"], "1");
      // The size tags describe the written picture: 32 and 48 when turned, 48 and 32 when not.
      EXPECT_EQ(tags["EXIF:ExifImageWidth"], std::to_string(width));
      EXPECT_EQ(tags["EXIF:ExifImageHeight"], std::to_string(height));
      EXPECT_EQ(tags["XMP:Title"], "Tower at dawn");
      EXPECT_EQ(tags["XMP:Orientation"], "1");
    } else {
      for (const char* tag : {"EXIF:DateTimeOriginal", "EXIF:Make", "EXIF:Orientation", "XMP:Title",
                              "XMP:Orientation"}) {
        EXPECT_EQ(tags[tag], gone) << tag;
      }
    }
    // No row keeps a thumbnail, whichever options it has.
    EXPECT_EQ(tags["EXIF:ThumbnailLength"], gone);
    if (c.location) {
      // With -n the latitude is a decimal number of degrees. Were the tag absent, stod would throw
      // on "-", which also fails the test.
      EXPECT_NEAR(std::stod(tags["EXIF:GPSLatitude"]), 35.6586, 1e-4);
      EXPECT_NE(tags["XMP:GPSLatitude"], gone);
    } else {
      EXPECT_EQ(tags["EXIF:GPSLatitude"], gone);
      EXPECT_EQ(tags["XMP:GPSLatitude"], gone);
    }
    const test::PillowPicture picture = test::decodeWithPillow(out);
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
  }

  // Dropping the photo's data keeps the profile its colours depend on.
  const std::string stripped = folder_.file("stripped.jpg");
  // The status is asserted first because the EXPECT_NE alone would pass without an output file:
  // the tag would then read as an empty string, which differs from "-".
  ASSERT_EQ(cli("convert " + shellQuote(folder_.file("adobe-jpeg.jpg")) + " --strip -o " +
                shellQuote(stripped))
                .status,
            0);
  EXPECT_NE(exifToolRead(stripped)["ICC_Profile:ProfileDescription"], gone);
}

}  // namespace
}  // namespace pixmend
