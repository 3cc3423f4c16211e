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
