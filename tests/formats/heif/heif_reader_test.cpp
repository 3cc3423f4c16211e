#include "formats/heif/heif_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/pixel_limit.h"
#include "formats/load_dispatch.h"
#include "support/format_samples.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

// The mean of the differences of two equally long byte lists.
double meanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

// heif-enc (libheif's own encoder program, with x265 for HEIC and aom for
// AVIF) makes the files from a PNG source. HEVC codes even sizes only, so the
// odd-sized source comes back through the container's crop.
class HeifReaderTest : public test::FormatSamplesTest {
 protected:
  static void SetUpTestSuite() {
    FormatSamplesTest::SetUpTestSuite();
    const std::string source = test::shellQuote(sample("heif_source.png"));
    const std::string odd = test::shellQuote(sample("odd_source.png"));
    ASSERT_EQ(test::runCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                               "Image.open(sys.argv[1]).crop((0, 0, 63, 47)).save(sys.argv[2])\" " +
                               source + " " + odd)
                  .status,
              0);
    for (const auto& [input, output] : {std::pair{source, "sample.heic"},
                                        {source, "sample.avif"},
                                        {odd, "odd.heic"},
                                        {odd, "odd.avif"}}) {
      const auto result = test::runCommand("heif-enc -q 90 -o " + test::shellQuote(sample(output)) +
                                           " " + input + " >/dev/null 2>&1");
      ASSERT_EQ(result.status, 0) << "heif-enc could not write " << output;
    }
  }
};

TEST_F(HeifReaderTest, DecodesToTheSizeAndColoursOfTheSource) {
  const struct {
    const char* file;
    const char* source;
  } cases[] = {
      {"sample.heic", "heif_source.png"},
      {"sample.avif", "heif_source.png"},
      {"odd.heic", "odd_source.png"},
      {"odd.avif", "odd_source.png"},
  };
  for (const auto& c : cases) {
    const test::PillowPicture source = test::decodeWithPillow(sample(c.source));
    ASSERT_TRUE(source.read) << c.source;
    Bitmap bitmap;
    readImage(sample(c.file), bitmap);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format24Bit) << c.file;
    ASSERT_EQ(bitmap.width(), source.width) << c.file;
    ASSERT_EQ(bitmap.height(), source.height) << c.file;
    // Lossy at quality 90 with halved chroma: close on average, and the
    // dark top-left block stays dark.
    EXPECT_LE(meanDifference(test::rgbPixels(bitmap), source.rgb), 6.0) << c.file;
    EXPECT_LT(redOf(bitmap.pixel(2, 2)) + greenOf(bitmap.pixel(2, 2)), 120) << c.file;
  }
}

// heif-enc keeps the alpha of an RGBA source as an alpha plane; the reader
// gives it back in the alpha layout, close to the source's: the alpha
// itself and the picture laid over white.
TEST_F(HeifReaderTest, AlphaPlanesGiveTheAlphaLayout) {
  const std::string source = sample("alpha_source.png");
  ASSERT_EQ(
      test::runCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                       "i = Image.open(sys.argv[1]).convert('RGBA'); "
                       "i.putalpha(Image.linear_gradient('L').resize(i.size)); "
                       "i.save(sys.argv[2])\" " +
                       test::shellQuote(sample("heif_source.png")) + " " + test::shellQuote(source))
          .status,
      0);
  const test::PillowPicture expected = test::decodeRgbaWithPillow(source);
  ASSERT_TRUE(expected.read);
  for (const char* name : {"alpha.heic", "alpha.avif"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(test::runCommand("heif-enc -q 90 -o " + test::shellQuote(sample(name)) + " " +
                               test::shellQuote(source) + " >/dev/null 2>&1")
                  .status,
              0);
    Bitmap bitmap;
    readImage(sample(name), bitmap);
    ASSERT_EQ(bitmap.pixelFormat(), PixelFormat::Format32BitAlpha);
    ASSERT_EQ(bitmap.width(), expected.width);
    ASSERT_EQ(bitmap.height(), expected.height);
    const std::vector<std::uint8_t> ours = test::rgbaPixels(bitmap);
    std::vector<std::uint8_t> ourAlpha, sourceAlpha;
    for (std::size_t i = 3; i < ours.size(); i += 4) {
      ourAlpha.push_back(ours[i]);
      sourceAlpha.push_back(expected.rgb[i]);
    }
    EXPECT_LE(meanDifference(ourAlpha, sourceAlpha), 2.0);
    EXPECT_LE(meanDifference(test::overWhitePixels(ours), test::overWhitePixels(expected.rgb)),
              6.0);
    // The top rows are transparent, the bottom ones opaque.
    EXPECT_LT(bitmap.alphaAt(bitmap.width() / 2, 0), 16);
    EXPECT_GT(bitmap.alphaAt(bitmap.width() / 2, bitmap.height() - 1), 240);
  }
}

TEST_F(HeifReaderTest, DamagedAndOversizedFilesAreRefused) {
  for (const char* name : {"sample.heic", "sample.avif"}) {
    const std::vector<std::uint8_t> file = readFileBytes(sample(name));
    const std::vector<std::uint8_t> cut(file.begin(), file.begin() + file.size() / 3);
    std::vector<std::uint8_t> notHeif = file;
    notHeif[4] = 'x';  // "ftyp" no longer
    for (const auto& [label, bytes] : {std::pair{"cut short", cut}, {"no file type", notHeif}}) {
      try {
        readHeifData(bytes);
        ADD_FAILURE() << name << ", " << label << ": no error";
      } catch (const OutOfMemoryError&) {
        ADD_FAILURE() << name << ", " << label << ": out of memory";
      } catch (const Error& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("HEIF エラー: "))
            << name << ", " << label << ": " << error.what();
      }
    }
    const std::uint64_t limit = maxPixels();
    setMaxPixels(64 * 48 - 1);
    EXPECT_THROW(readHeifData(file), OutOfMemoryError) << name;
    setMaxPixels(limit);
  }
}

}  // namespace
}  // namespace pixmend
