#include "formats/jpeg/jpeg_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/thread_pool.h"
#include "formats/jpeg/jpeg_error.h"
#include "formats/jpeg/jpeg_writer.h"
#include "formats/jpeg/libjpeg.h"
#include "formats/load_dispatch.h"
#include "support/jpeg_tools.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::djpeg;
using test::rgbPixels;
using test::testDataPath;

std::vector<std::string> allTestJpegs() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testDataPath("jpeg")))
    if (entry.is_regular_file() && entry.path().extension() == ".jpg")
      files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Every test JPEG decodes to exactly the pixels of djpeg with the same
// settings: colour (baseline, progressive, arithmetic, restarts, odd sizes)
// as 24-bit, greyscale through the one-pass quantizer at 236 colours, CMYK
// converted to colour.
TEST(JpegReader, EveryTestFileMatchesDjpeg) {
  const std::vector<std::string> files = allTestJpegs();
  ASSERT_GE(files.size(), 9u);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const std::vector<std::uint8_t> data = readFileBytes(path);
    const JpegHeader header = readJpegHeader(data);
    const Bitmap bitmap = readJpegFile(path);
    ASSERT_EQ(bitmap.width(), header.width);
    ASSERT_EQ(bitmap.height(), header.height);
    const test::RgbImage expected = djpeg(header.greyscale ? "-colors 236" : "", path);
    ASSERT_EQ(bitmap.width(), expected.width);
    ASSERT_EQ(bitmap.height(), expected.height);
    if (header.greyscale) {
      EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format8Bit);
      ASSERT_EQ(bitmap.palette().size(), 236u);
      for (const PaletteEntry& e : bitmap.palette()) {
        EXPECT_EQ(e.red, e.green);
        EXPECT_EQ(e.red, e.blue);
      }
    } else {
      EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format24Bit);
    }
    EXPECT_TRUE(rgbPixels(bitmap) == expected.rgb);
  }
}

TEST(JpegReader, HeaderTellsGreyscaleAndScans) {
  struct Case {
    const char* file;
    int width, height;
    bool greyscale, multipleScans;
  };
  const Case cases[] = {
      {"jpeg/libjpeg-turbo/testorig.jpg", 227, 149, false, false},
      {"jpeg/image-rs/progressive_cat.jpg", 320, 240, false, true},
      {"jpeg/jpeg-decoder/jpg-gray.jpg", 32, 32, true, false},
      {"jpeg/jpeg-decoder/jpg-size-33x33.jpg", 33, 33, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const JpegHeader h = readJpegHeader(readFileBytes(testDataPath(c.file)));
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
    EXPECT_EQ(h.greyscale, c.greyscale);
    EXPECT_EQ(h.multipleScans, c.multipleScans);
  }
}

// What a display of 8 bits or fewer gets: libjpeg's two-pass quantizer.
TEST(JpegReader, QuantizedOutputMatchesDjpegColours236) {
  for (const char* file :
       {"jpeg/libjpeg-turbo/testorig.jpg", "jpeg/image-rs/progressive_cat.jpg"}) {
    SCOPED_TRACE(file);
    const std::string path = testDataPath(file);
    const Bitmap bitmap = readJpegData(readFileBytes(path), true);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format8Bit);
    EXPECT_LE(bitmap.palette().size(), 236u);
    EXPECT_GT(bitmap.palette().size(), 100u);
    EXPECT_TRUE(rgbPixels(bitmap) == djpeg("-colors 236", path).rgb);
  }
}

TEST(JpegReader, CmykIsConvertedToColour) {
  const Bitmap bitmap = readJpegFile(testDataPath("jpeg/jpeg-decoder/jpg-cmyk-1.jpg"));
  EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(bitmap.width(), 32);
  // Not all one colour: the inks became light.
  const std::vector<std::uint8_t> rgb = rgbPixels(bitmap);
  EXPECT_NE(std::count(rgb.begin(), rgb.end(), rgb[0]), static_cast<std::ptrdiff_t>(rgb.size()));
}

int errorCodeOf(const std::vector<std::uint8_t>& data) {
  try {
    readJpegData(data);
  } catch (const JpegError& e) {
    EXPECT_EQ(std::string(e.what()), "JPEG エラー #" + std::to_string(e.code()));
    return e.code();
  }
  return -1;
}

TEST(JpegReader, RefusesWhatIsNotJpegWithLibjpegsCode) {
  const std::vector<std::uint8_t> bmp = readFileBytes(testDataPath("bmp/bmpsuite/g/rgb24.bmp"));
  EXPECT_EQ(errorCodeOf(bmp), JERR_NO_SOI);
  EXPECT_EQ(errorCodeOf({}), JERR_NO_SOI);
  // The start of image and nothing else: no frame before the end.
  EXPECT_NE(errorCodeOf({0xFF, 0xD8}), -1);
}

// libjpeg refuses sides above 65500 (JPEG_MAX_DIMENSION) while reading the header.
TEST(JpegReader, RefusesSidesAbove65500) {
  std::vector<std::uint8_t> data = readFileBytes(testDataPath("jpeg/libjpeg-turbo/testorig.jpg"));
  const std::uint8_t marker[] = {0xFF, 0xC0};
  const auto sof = std::search(data.begin(), data.end(), std::begin(marker), std::end(marker));
  ASSERT_NE(sof, data.end());
  // SOF0: length(2) precision(1) height(2) width(2).
  const std::size_t at = static_cast<std::size_t>(sof - data.begin());
  data[at + 7] = 0xFF;
  data[at + 8] = 0xFF;
  EXPECT_EQ(errorCodeOf(data), JERR_IMAGE_TOO_BIG);
}

// A picture larger than any Bitmap is refused before libjpeg or the Bitmap
// allocates for it.
TEST(JpegReader, RefusesPicturesTooLargeForABitmap) {
  std::vector<std::uint8_t> data = readFileBytes(testDataPath("jpeg/libjpeg-turbo/testorig.jpg"));
  const std::uint8_t marker[] = {0xFF, 0xC0};
  const auto sof = std::search(data.begin(), data.end(), std::begin(marker), std::end(marker));
  ASSERT_NE(sof, data.end());
  const std::size_t at = static_cast<std::size_t>(sof - data.begin());
  for (std::size_t i : {at + 5, at + 7}) {  // 64000 x 64000
    data[i] = 0xFA;
    data[i + 1] = 0x00;
  }
  EXPECT_THROW(readJpegData(data), OutOfMemoryError);
}

// A stream cut short decodes as far as it goes: libjpeg's warning is dropped
// and the rest of the picture is what libjpeg fills in.
TEST(JpegReader, TruncatedStreamDecodesLikeDjpeg) {
  test::TemporaryFolder folder;
  std::vector<std::uint8_t> data = readFileBytes(testDataPath("jpeg/libjpeg-turbo/testorig.jpg"));
  data.resize(data.size() / 2);
  const std::string path = folder.file("cut.jpg");
  writeFileBytes(path, data);
  const Bitmap bitmap = readJpegData(data);
  EXPECT_EQ(bitmap.width(), 227);
  EXPECT_EQ(bitmap.height(), 149);
  EXPECT_TRUE(rgbPixels(bitmap) == djpeg("", path).rgb);
}

// A colour picture in one scan may be decoded in two parts at once (the
// second part skipping to its rows); the rows are exactly those of one pass,
// on every test file (restarts, arithmetic coding, every subsampling, odd
// sizes, a cut stream) and on a generated photo of an odd size.
TEST(JpegReader, TwoPartDecodeGivesTheRowsOfOnePass) {
  ThreadPool& pool = ThreadPool::shared();
  const int threads = pool.threadCount();
  pool.setThreadCount(2);
  test::TemporaryFolder folder;
  std::vector<std::string> files = allTestJpegs();
  Bitmap photo;
  photo.setPixelFormat(PixelFormat::Format24Bit);
  photo.setSize(333, 517);
  const std::vector<std::uint8_t> noise = test::randomBytes(333 * 517 * 3, 9);
  for (int y = 0; y < 517; ++y)
    for (int x = 0; x < 333 * 3; ++x)
      photo.row(y)[x] = static_cast<std::uint8_t>(
          (x + y) / 4 + noise[static_cast<std::size_t>(y) * 999 + x] % 32);
  files.push_back(folder.file("photo.jpg"));
  writeJpegFile(photo, files.back(), 90, false);
  std::vector<std::uint8_t> cut = readFileBytes(testDataPath("jpeg/libjpeg-turbo/testorig.jpg"));
  cut.resize(cut.size() * 2 / 3);
  files.push_back(folder.file("cut.jpg"));
  writeFileBytes(files.back(), cut);
  int parted = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const std::vector<std::uint8_t> data = readFileBytes(path);
    const JpegHeader header = readJpegHeader(data);
    if (header.greyscale || header.multipleScans) continue;
    const Bitmap onePass = readJpegData(data, false, nullptr, INT_MAX);
    const Bitmap twoParts = readJpegData(data, false, nullptr, 1);
    if (onePass.pixelFormat() != PixelFormat::Format24Bit) continue;  // CMYK: one pass only
    ASSERT_EQ(twoParts.height(), onePass.height());
    for (int y = 0; y < onePass.height(); ++y)
      ASSERT_EQ(
          std::memcmp(twoParts.row(y), onePass.row(y), static_cast<std::size_t>(onePass.stride())),
          0)
          << "row " << y;
    ++parted;
  }
  EXPECT_GE(parted, 5);
  pool.setThreadCount(threads);
}

// The reader writes its rows into a block it does not clear first; the bytes
// past the last pixel of each row must still come out 0, even when the block
// is one freed before with other bytes in it.
TEST(JpegReader, RowPaddingIsZeroInAReusedBlock) {
  constexpr int kWidth = 1401;  // 4203 bytes of pixels in a stride of 4204
  constexpr int kHeight = 1000;
  test::TemporaryFolder folder;
  Bitmap picture;
  picture.setPixelFormat(PixelFormat::Format24Bit);
  picture.setSize(kWidth, kHeight);
  const std::string path = folder.file("wide.jpg");
  writeJpegFile(picture, path, 75, false);
  const std::vector<std::uint8_t> data = readFileBytes(path);
  {
    Bitmap dirty = picture;
    for (int y = 0; y < kHeight; ++y) std::memset(dirty.row(y), 0xAB, dirty.stride());
  }
  const Bitmap bitmap = readJpegData(data);
  ASSERT_EQ(bitmap.stride(), 4204);
  for (int y = 0; y < kHeight; ++y) ASSERT_EQ(bitmap.row(y)[4203], 0) << "row " << y;
  EXPECT_EQ(bitmap.pixel(kWidth - 1, kHeight - 1), kWhite);
}

TEST(JpegReader, ReadImageDispatchesJpegExtensions) {
  test::TemporaryFolder folder;
  const std::vector<std::uint8_t> data =
      readFileBytes(testDataPath("jpeg/libjpeg-turbo/testorig.jpg"));
  for (const char* name : {"PHOTO.JPEG", "photo.jpe", "a.jp", "b.JPG"}) {
    SCOPED_TRACE(name);
    writeFileBytes(folder.file(name), data);
    Bitmap result;
    readImage(folder.file(name), result);
    EXPECT_EQ(result.width(), 227);
    EXPECT_EQ(result.pixelFormat(), PixelFormat::Format24Bit);
  }
  writeFileBytes(folder.file("bad.jpg"), std::vector<std::uint8_t>{'n', 'o', 't'});
  Bitmap result;
  EXPECT_THROW(readImage(folder.file("bad.jpg"), result), JpegError);
  EXPECT_TRUE(result.isEmpty());
}

}  // namespace
}  // namespace pixmend
