/*
 * Checks the table of image formats through the texts, lookups, readers and writers that depend on
 * it. The first test pins the derived strings and the save filter positions as literals, so a
 * changed row or a new order shows up there. The next two walk imageFormats() and put a file
 * through the dispatch under each spelling of a row's extensions: one starts from samples, the
 * other writes the file first and reads it back. The last makes sure that a type without a writer
 * is refused before anything reaches the disk.
 */
#include "formats/image_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "formats/image_writer.h"
#include "formats/load_dispatch.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

std::string upperCase(std::string_view text) {
  std::string upper(text);
  // std::toupper is defined only for unsigned char values and EOF, so a negative char has to be
  // cast first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Every way a file of the type may be named: each extension as the table
// writes it and in upper case.
std::vector<std::string> extensionSpellings(const ImageFormat& format) {
  std::vector<std::string> spellings;
  for (std::string_view extension : format.extensions) {
    // The extensions carry their dot, so callers append a spelling straight to a base name: ".jpg"
    // gives "sample.jpg" and "sample.JPG".
    spellings.emplace_back(extension);
    spellings.push_back(upperCase(extension));
  }
  return spellings;
}

TEST(ImageFormats, DerivedTextsAreTheDispatchTextAndTheDialogFilters) {
  // This text has its own order and leaves out extensions that the open filters list, such as
  // .webp and .avif.
  EXPECT_EQ(extensionLookupText(), ".bmp.jpg.jpe.jpeg.png.mag.gif");
  // The first entry joins the patterns of the single-type entries below it, in their order.
  EXPECT_EQ(openDialogFilters(), (std::vector<std::string>{
                                     "読み込み可能な画像 (*.png *.jpg *.jpe *.jpeg *.bmp *.mag "
                                     "*.gif *.webp *.tif *.tiff *.heic *.heif *.hif *.avif)",
                                     "Portable Network Graphics (*.png)",
                                     "JPEG イメージファイル (*.jpg *.jpe *.jpeg)",
                                     "ビットマップ (*.bmp)",
                                     "MAG (*.mag)",
                                     "GIF compatible RLE compression (*.gif)",
                                     "WebP イメージファイル (*.webp)",
                                     "TIFF イメージファイル (*.tif *.tiff)",
                                     "HEIF イメージファイル (*.heic *.heif *.hif)",
                                     "AVIF イメージファイル (*.avif)",
                                     "すべてのファイル (*)",
                                 }));
  // JPEG offers only *.jpg here, though three extensions open it. The order matters, because the
  // positions are the indices that saveFormatAt takes.
  EXPECT_EQ(saveDialogFilters(), (std::vector<std::string>{
                                     "Portable Network Graphics (*.png)",
                                     "JPEG イメージファイル (*.jpg)",
                                     "ビットマップ (*.bmp)",
                                     "GIF compatible RLE compression (*.gif)",
                                     "WebP イメージファイル (*.webp)",
                                 }));
  // Filter indices count from 1 in the order of the save filters, so 3 is the third entry, BMP.
  // The five entries make 0 and 6 the nearest indices outside the range, and both must give null.
  const struct {
    int filterIndex;
    ImageType type;
    const char* forcedExtension;
  } saves[] = {
      {1, kImagePng, ".png"}, {2, kImageJpeg, ".jpg"},  {3, kImageBmp, ".bmp"},
      {4, kImageGif, ".gif"}, {5, kImageWebp, ".webp"},
  };
  for (const auto& save : saves) {
    const ImageFormat* format = saveFormatAt(save.filterIndex);
    ASSERT_NE(format, nullptr) << save.filterIndex;
    EXPECT_EQ(format->type, save.type) << save.filterIndex;
    EXPECT_EQ(format->writtenExtension(), save.forcedExtension) << save.filterIndex;
  }
  EXPECT_EQ(saveFormatAt(0), nullptr);
  EXPECT_EQ(saveFormatAt(6), nullptr);
  EXPECT_EQ(imageFormatOf(kImageUnknown), nullptr);
}

// A shared sample of every type is read through readImage under each of the
// type's extensions, so every row's extensions reach its own reader.
TEST(ImageFormats, EveryTypeIsReadByEachOfItsExtensions) {
  // Rows are found by type, so their order is free. A name with a slash is a stored sample, and
  // one without is made by the test.
  const struct {
    ImageType type;
    const char* sample;
    int width;
    int height;
  } samples[] = {
      {kImageBmp, "bmp/bmpsuite/g/pal8.bmp", 127, 64},
      {kImageJpeg, "jpeg/jpeg-decoder/jpg-size-33x33.jpg", 33, 33},
      {kImagePng, "png/pngsuite/basn2c08.png", 32, 32},
      {kImageMag, "mag/pymag/pymag_16c_320x200.mag", 320, 200},
      {kImageGif, "gif/giflib/porsche.gif", 320, 200},
      {kImageWebp, "lossy.webp", 37, 23},
      {kImageTiff, "rgb_tiff_lzw.tif", 33, 21},
      {kImageHeif, "sample.heic", 64, 48},
      {kImageAvif, "sample.avif", 64, 48},
  };
  // The newer types' samples are made here; the others are stored.
  test::TemporaryFolder made;
  // This has to come before the heif-enc runs, which take heif_source.png from the same folder.
  ASSERT_TRUE(test::writeFormatSamples(made.path()));
  for (const char* heif : {"sample.heic", "sample.avif"}) {
    ASSERT_EQ(test::runCommand("heif-enc -q 80 -o " + made.file(heif) + " " +
                               made.file("heif_source.png") + " >/dev/null 2>&1")
                  .status,
              0);
  }
  const auto samplePath = [&](const std::string& name) {
    return name.find('/') == std::string::npos ? made.file(name) : test::testDataPath(name);
  };
  test::TemporaryFolder folder;
  for (const ImageFormat& format : imageFormats()) {
    const auto sample = std::ranges::find_if(
        samples, [&](const auto& candidate) { return candidate.type == format.type; });
    // A format added to the table without a sample above stops the test here, before the end
    // iterator could be dereferenced.
    ASSERT_NE(sample, std::end(samples)) << "no sample of " << format.name();
    for (const std::string& extension : extensionSpellings(format)) {
      const std::string path = folder.file("sample" + extension);
      std::filesystem::copy_file(samplePath(sample->sample), path);
      EXPECT_EQ(imageTypeOf(path), format.type) << path;
      Bitmap image;
      readImage(path, image);
      EXPECT_EQ(image.width(), sample->width) << path;
      EXPECT_EQ(image.height(), sample->height) << path;
      // copy_file fails when its target exists. Removing the copy lets "sample.png" and
      // "sample.PNG" follow each other even where the file system ignores case.
      std::filesystem::remove(path);
    }
  }
}

// Four flat colours of a palette in blocks of 16 x 16, the size of a JPEG
// coding unit: every writer keeps them (JPEG within a few levels, since it
// is lossy).
Bitmap blocks() {
  const Palette palette = {{250, 20, 30}, {10, 200, 40}, {30, 40, 220}, {240, 240, 240}};
  std::vector<std::uint32_t> indices;
  for (int y = 0; y < 32; ++y) {
    // The upper blocks get indices 0, 1, 2 and the lower ones 3, 0, 1, so all four colours occur
    // and adjoining blocks differ. At x = 20, y = 16 the sum is 1 + 3 = 4, which wraps to 0.
    for (int x = 0; x < 48; ++x) indices.push_back((x / 16 + y / 16 * 3) % 4);
  }
  return test::makeBitmap(PixelFormat::Format8Bit, 48, 32, indices, palette);
}

// The mean of the differences of two equally long byte lists.
double meanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  // The bytes are promoted to int before the subtraction, so a negative difference does not wrap.
  // {10, 20} against {13, 18} gives (3 + 2) / 2 = 2.5.
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

TEST(ImageFormats, EveryWriterRoundTripsByEachOfItsExtensions) {
  const Bitmap picture = blocks();
  const std::vector<std::uint8_t> expected = test::rgbPixels(picture);
  test::TemporaryFolder folder;
  for (const ImageFormat& format : imageFormats()) {
    // A null write marks a type that can only be read.
    if (format.write == nullptr) continue;
    for (const std::string& extension : extensionSpellings(format)) {
      const std::string path = folder.file("picture" + extension);
      writeImageFile(picture, path, format.type, {100, false});
      EXPECT_EQ(imageTypeOf(path), format.type) << path;
      Bitmap back;
      readImage(path, back);
      // The sizes must agree before the pixels are compared, since meanDifference indexes both
      // lists by the length of the first.
      ASSERT_EQ(back.width(), picture.width()) << path;
      ASSERT_EQ(back.height(), picture.height()) << path;
      const std::vector<std::uint8_t> pixels = test::rgbPixels(back);
      // The 48 x 32 picture has 4608 colour bytes, so a mean of 8 allows a summed difference of
      // 36864. The other writers must return each byte exactly; four colours leave a palette
      // format nothing to reduce.
      if (format.type == kImageJpeg || format.type == kImageWebp) {
        // Lossy, and its halved colour resolution smears the block edges.
        EXPECT_LE(meanDifference(pixels, expected), 8.0) << path;
      } else {
        EXPECT_EQ(pixels, expected) << path;
      }
    }
  }
}

TEST(ImageFormats, TypesWithoutAWriterAreRefused) {
  test::TemporaryFolder folder;
  // The unknown type has no row in the table, while MAG has one without a writer. Both must end in
  // the same message.
  for (ImageType type : {kImageUnknown, kImageMag}) {
    EXPECT_FALSE(canWriteImageType(type)) << type;
    const std::string path = folder.file("out" + std::to_string(type));
    try {
      writeImageFile(blocks(), path, type);
      ADD_FAILURE() << "no error for " << type;
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "この形式では保存できません");
    }
    // The refusal has to come before the output file is created, or a failed save would leave an
    // empty file behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << type;
  }
}

}  // namespace
}  // namespace pixmend
