// A GIF's transparent index as palette alpha: read into the Bitmap, written
// back from it, checked against Pillow.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/alpha.h"
#include "core/colour.h"
#include "core/file_io.h"
#include "formats/gif/cube_reduction.h"
#include "formats/gif/gif_image.h"
#include "gif_test_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::stream;

// Goes all the way to toBitmap, so the tests judge the palette and pixels a caller gets and not
// the parsed frame. No warning handler is set; readGifBytes is the helper that collects warnings.
Bitmap readBytes(const Bytes& file) {
  TGIFImage image;
  image.loadFromBytes(file);
  return image.toBitmap();
}

// count must not exceed the palette's length, as the entries are indexed unchecked. The alphas
// come back as int, so a failed comparison prints plain numbers.
std::vector<int> alphaOfEntries(const Bitmap& bitmap, int count) {
  std::vector<int> alpha;
  for (int i = 0; i < count; ++i)
    alpha.push_back(bitmap.palette()[static_cast<std::size_t>(i)].alpha);
  return alpha;
}

TEST(GifTransparency, TheTransparentIndexReadsAsAnEntryWithAlphaZero) {
  struct Case {
    const char* name;
    int packed;  // of the graphic control extension; -1 for none
    Bytes pixels;
    std::vector<int> alpha;  // of the four table entries
  };
  // Bit 0 of packed is the transparent flag; 0x09 adds disposal method 2 in the bits above it.
  // Alpha 0 needs both the flag and a pixel with index 3: in the fourth case the flag is set, but
  // the pixels go no higher than 2, so entry 3 stays at 255.
  const Case cases[] = {
      {"flag set, index used", 1, {0, 1, 2, 3, 2, 1}, {255, 255, 255, 0}},
      {"flag set with disposal bits", 0x09, {3, 3, 0, 0, 1, 1}, {255, 255, 255, 0}},
      {"flag clear", 0, {0, 1, 2, 3, 2, 1}, {255, 255, 255, 255}},
      {"flag set, index unused", 1, {0, 1, 2, 0, 2, 1}, {255, 255, 255, 255}},
      {"no extension", -1, {0, 1, 2, 3, 2, 1}, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GifBuilder builder;
    // Two bits give a global table of four greys, entry i being (10i, 10i+1, 10i+2), so the
    // transparent entry 3 is (30, 31, 32).
    builder.header(3, 2, 2);
    // The extension applies to the image that follows it, so it has to be added before the
    // descriptor.
    if (c.packed >= 0) builder.graphicControl(c.packed, 3);
    const Bitmap bitmap =
        readBytes(builder.descriptor(0, 0, 3, 2).raw(stream(c.pixels, 2)).trailer().bytes());
    // The 3x2 frame fills its screen, so the picture stays indexed and the alpha can live in the
    // palette. A frame smaller than the screen gives a device bitmap instead, as a later test
    // shows.
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format8Bit);
    EXPECT_EQ(alphaOfEntries(bitmap, 4), c.alpha);
    EXPECT_EQ(carriesAlpha(bitmap), c.alpha[3] == 0);
    // The colour of the entry is kept; the flag of a colour key stays off.
    EXPECT_EQ(bitmap.palette()[3].colour(), makeColour(30, 31, 32));
    EXPECT_FALSE(bitmap.transparent());
  }
}

TEST(GifTransparency, SampleFilesMatchPillowWithAlpha) {
  for (const char* name : {"sample_1_trans.gif", "x-trans.gif", "welcome2.gif"}) {
    SCOPED_TRACE(name);
    const std::string path = test::testDataPath(std::string("gif/giflib/") + name);
    // Despite its name, the rgb member holds four bytes per pixel here, with alpha at offset 3.
    const test::PillowPicture expected = test::decodeRgbaWithPillow(path);
    ASSERT_TRUE(expected.read);
    TGIFImage image;
    image.readFile(path);
    const Bitmap bitmap = image.toBitmap();
    ASSERT_EQ(bitmap.width(), expected.width);
    ASSERT_EQ(bitmap.height(), expected.height);
    const std::vector<std::uint8_t> ours = test::rgbaPixels(bitmap);
    // Has to hold before the loop, which indexes both buffers with the same i.
    ASSERT_EQ(ours.size(), expected.rgb.size());
    int clear = 0;
    for (std::size_t i = 0; i < ours.size(); i += 4) {
      ASSERT_EQ(ours[i + 3], expected.rgb[i + 3]) << "pixel " << i / 4;
      // The colour under a clear pixel is not compared, only that both sides call it clear.
      if (ours[i + 3] == 0) {
        ++clear;
        continue;
      }
      ASSERT_TRUE(std::equal(ours.begin() + static_cast<std::ptrdiff_t>(i),
                             ours.begin() + static_cast<std::ptrdiff_t>(i) + 3,
                             expected.rgb.begin() + static_cast<std::ptrdiff_t>(i)))
          << "pixel " << i / 4;
    }
    // Without a single clear pixel the loop above would prove nothing about transparency.
    EXPECT_GT(clear, 0);
    // Laid over white, as a writer without alpha would, the hidden colour
    // of the transparent entry is gone.
    Bitmap flat = bitmap;
    // flattenOver changes the bitmap it is given, hence the copy.
    flattenOver(flat, kWhite);
    EXPECT_EQ(test::rgbPixels(flat), test::overWhitePixels(expected.rgb));
  }
  // Files without a transparent index read as opaque, as they always did.
  for (const char* name : {"sample_1.gif", "porsche.gif", "treescap-interlaced.gif"}) {
    TGIFImage image;
    image.readFile(test::testDataPath(std::string("gif/giflib/") + name));
    EXPECT_FALSE(carriesAlpha(image.toBitmap())) << name;
  }
}

// The 2x1 frame sits at (1, 1) on a 4x3 screen. Its first pixel has index 1 and shows grey (10,
// 11, 12); its second has the transparent index 3, and the white of the screen shows there instead
// of (30, 31, 32).
TEST(GifTransparency, AFrameSmallerThanTheScreenShowsTheWhiteScreenThroughIt) {
  const Bitmap bitmap = readBytes(GifBuilder()
                                      .header(4, 3, 2)
                                      .graphicControl(1, 3)
                                      .descriptor(1, 1, 2, 1)
                                      .raw(stream({1, 3}, 2))
                                      .trailer()
                                      .bytes());
  EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::FormatDevice);
  EXPECT_EQ(bitmap.pixel(1, 1), makeColour(10, 11, 12));
  EXPECT_EQ(bitmap.pixel(2, 1), kWhite);
}

// The written file's graphic control extensions: (transparent flag, index).
std::vector<std::pair<bool, int>> transparencyOf(const TGIFImage& written) {
  // A list and not a single value, so that comparing it also catches a missing or doubled
  // extension. Just the first frame is looked at, which must exist.
  std::vector<std::pair<bool, int>> out;
  for (const auto& extension : written.frames().front()->extensions) {
    // The label stands for the type: the static_cast below is valid only once this check has
    // passed.
    if (extension->label() != TGIFGraphicControlExtension::kLabel) continue;
    const auto& control = static_cast<const TGIFGraphicControlExtension&>(*extension);
    out.emplace_back(control.transparentFlag(), control.transparentIndex);
  }
  return out;
}

TEST(GifTransparency, EntriesBelowHalfAlphaAreWrittenAsTheTransparentIndex) {
  const int width = 9, height = 7;
  const Bytes noise = test::randomBytes(width * height, 3);
  std::vector<std::uint32_t> indices;
  // The remainder spreads the 63 pixels over entries 0 to 5, which covers both clear entries and
  // the one at alpha 128.
  for (std::uint8_t v : noise) indices.push_back(v % 6);
  // Entries 2 and 4 are clear (alpha 0 and 127): their pixels all take
  // entry 2; entry 5 at alpha 128 is written opaque.
  const Palette palette = {PaletteEntry{200, 0, 0},    PaletteEntry{0, 200, 0},
                           PaletteEntry{9, 9, 9, 0},   PaletteEntry{0, 0, 200},
                           PaletteEntry{7, 7, 7, 127}, PaletteEntry{50, 60, 70, 128}};
  // The same six entries, filled up with default ones to the 256 of an 8-bit table. No pixel uses
  // the added ones, so the expected index is still 2.
  Palette eight = palette;
  eight.resize(256);
  std::vector<std::uint32_t> rgba;
  // The three left columns have alpha 0 over a colour that is not black; the rest is opaque. x *
  // 20 + y is at most 166, so it stays within the lowest byte and never reaches the alpha.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgba.push_back(x < 3 ? 0x00102030u : (0xFF000000u | static_cast<std::uint32_t>(x * 20 + y)));
  struct Case {
    const char* name;
    Bitmap bitmap;
    int index;  // the transparent index written
  };
  const Case cases[] = {
      {"4-bit", test::makeBitmap(PixelFormat::Format4Bit, width, height, indices, palette), 2},
      {"8-bit", test::makeBitmap(PixelFormat::Format8Bit, width, height, indices, eight), 2},
      {"32-bit alpha through the cube",
       test::makeBitmap(PixelFormat::Format32BitAlpha, width, height, rgba), kCubeClearIndex},
  };
  test::TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage writer;
    writer.importBitmap(c.bitmap);
    // One extension is expected even where two palette entries are clear: a GIF frame can name
    // just one transparent index, so the pixels of entry 4 have to move to entry 2.
    EXPECT_EQ(transparencyOf(writer), (std::vector<std::pair<bool, int>>{{true, c.index}}));
    const std::string path = folder.file("alpha.gif");
    writer.writeFile(path);
    const std::vector<std::uint8_t> file = readFileBytes(path);
    // The graphic control extension belongs to version 89a, so the signature has to follow.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");

    // Pillow sees every pixel below half alpha as transparent and the others
    // opaque in the colour the writer gave them.
    const test::PillowPicture read = test::decodeRgbaWithPillow(path);
    ASSERT_TRUE(read.read);
    // An indexed bitmap is written in its own colours, but the 32-bit one passes through the cube,
    // so its colours are compared after that reduction.
    const Bitmap reference = isIndexed(c.bitmap.pixelFormat()) ? c.bitmap : reduceToCube(c.bitmap);
    const std::vector<std::uint8_t> expected = test::rgbPixels(reference);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // read.rgb has four bytes per pixel and expected has three, so the pixel number is scaled
        // separately for each.
        const std::size_t i = static_cast<std::size_t>(y * width + x);
        // The limit lies between 127 and 128: entry 4 counts as clear, entry 5 as opaque.
        const bool clear = c.bitmap.alphaAt(x, y) < 128;
        ASSERT_EQ(read.rgb[4 * i + 3], clear ? 0 : 255) << x << "," << y;
        if (clear) continue;
        for (std::size_t k = 0; k < 3; ++k)
          ASSERT_EQ(read.rgb[4 * i + k], expected[3 * i + k]) << x << "," << y;
      }

    // Our reader gives the same transparency back.
    TGIFImage reader;
    reader.readFile(path);
    const Bitmap back = reader.toBitmap();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(back.alphaAt(x, y) == 0, c.bitmap.alphaAt(x, y) < 128) << x << "," << y;
  }
}

TEST(GifTransparency, OpaquePicturesWriteAsBefore) {
  const std::vector<std::uint32_t> indices = {0, 1, 1, 0, 2, 2};
  const Palette opaque = {PaletteEntry{1, 2, 3}, PaletteEntry{4, 5, 6}, PaletteEntry{7, 8, 9},
                          PaletteEntry{0, 0, 0}};
  // Entry 3 is clear but the indices stop at 2. It must leave no trace: same bytes, and still the
  // 87a signature.
  Palette unusedClear = opaque;
  unusedClear[3].alpha = 0;
  const auto bytesOf = [](const Bitmap& bitmap) {
    TGIFImage writer;
    writer.importBitmap(bitmap);
    return writer.saveToBytes();
  };
  const Bytes plain = bytesOf(test::makeBitmap(PixelFormat::Format8Bit, 3, 2, indices, opaque));
  EXPECT_EQ(std::string(plain.begin(), plain.begin() + 6), "GIF87a");
  EXPECT_EQ(bytesOf(test::makeBitmap(PixelFormat::Format8Bit, 3, 2, indices, unusedClear)), plain);
  // An alpha layout that is opaque everywhere goes through the cube as
  // 24 bits do.
  std::vector<std::uint32_t> colours;
  for (int i = 0; i < 6; ++i) colours.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 40));
  std::vector<std::uint32_t> noAlpha = colours;
  // Drops the alpha byte, so that the 24-bit bitmap gets the same colours as bare RGB values.
  for (auto& v : noAlpha) v &= 0xFFFFFF;
  EXPECT_EQ(bytesOf(test::makeBitmap(PixelFormat::Format32BitAlpha, 3, 2, colours)),
            bytesOf(test::makeBitmap(PixelFormat::Format24Bit, 3, 2, noAlpha)));
}

TEST(GifTransparency, TransparentSampleFilesRoundTrip) {
  test::TemporaryFolder folder;
  for (const char* name : {"sample_1_trans.gif", "x-trans.gif", "welcome2.gif"}) {
    SCOPED_TRACE(name);
    const std::string source = test::testDataPath(std::string("gif/giflib/") + name);
    TGIFImage reader;
    reader.readFile(source);
    const Bitmap bitmap = reader.toBitmap();
    TGIFImage writer;
    writer.importBitmap(bitmap);
    const std::string path = folder.file("copy.gif");
    writer.writeFile(path);
    // Pillow decodes both the source and the copy, so an error shared by our reader and writer
    // cannot cancel itself out.
    const test::PillowPicture original = test::decodeRgbaWithPillow(source);
    const test::PillowPicture copy = test::decodeRgbaWithPillow(path);
    ASSERT_TRUE(original.read && copy.read);
    ASSERT_EQ(copy.rgb.size(), original.rgb.size());
    for (std::size_t i = 0; i < copy.rgb.size(); i += 4) {
      ASSERT_EQ(copy.rgb[i + 3], original.rgb[i + 3]) << "pixel " << i / 4;
      if (copy.rgb[i + 3] == 0) continue;
      for (std::size_t k = 0; k < 3; ++k)
        ASSERT_EQ(copy.rgb[i + k], original.rgb[i + k]) << "pixel " << i / 4;
    }
  }
}

}  // namespace
}  // namespace pixmend
