/*
 * Tests the MAG reader by building small files in memory, decoding them and comparing raw row
 * bytes, palettes, sizes and error texts. MagAreas holds the hand-set areas, buildMag lays them
 * out as a file, and decode or errorOf runs TMAGImage over the result. The flag areas are read as
 * bits: each flagA bit says whether a flagB byte is XORed into the flag byte kept from the line
 * above, and each flag byte holds two copy codes, one per 2-byte unit. The last two tests go
 * further, round-tripping generated pictures through encodeMag and comparing sample files with
 * reference renders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "formats/load_dispatch.h"
#include "formats/mag/mag_image.h"
#include "mag_test_writer.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::MagAreas;

// An empty result means the file loaded. Only EMagError is turned into text; another exception
// type escapes and fails the calling test.
std::string errorOf(const Bytes& file) {
  TMAGImage image;
  try {
    image.loadFromBytes(file);
  } catch (const EMagError& e) {
    return e.what();
  }
  return "";
}

Bitmap decode(const Bytes& file) {
  TMAGImage image;
  image.loadFromBytes(file);
  return image.toBitmap();
}

// Row bytes of a decoded bitmap, without padding.
std::vector<std::vector<std::uint8_t>> rowsOf(const Bitmap& bitmap) {
  // Comparing packed bytes checks the indices themselves, so tests that leave the palette black
  // still tell pixels apart. The division is exact for MAG widths: 8 pixels at 4 bits give 4
  // bytes.
  std::vector<std::vector<std::uint8_t>> rows;
  const int bytes = bitmap.width() * bitmap.bitsPerPixel() / 8;
  for (int y = 0; y < bitmap.height(); ++y) rows.emplace_back(bitmap.row(y), bitmap.row(y) + bytes);
  return rows;
}

TEST(MagReader, TwoLinesCopiedFromAbove) {
  MagAreas a;
  a.xEnd = 7;
  a.yEnd = 1;
  a.flagA = {0xC0};
  a.flagB = {0x00, 0x44};
  a.pixels = {0x12, 0x34, 0x56, 0x78};
  for (int i = 0; i < 16; ++i) a.palette.push_back({static_cast<std::uint8_t>(i * 16), 0, 0});
  const Bitmap bitmap = decode(test::buildMag(a));
  EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format4Bit);
  EXPECT_EQ(bitmap.palette().size(), 16u);
  EXPECT_EQ(rowsOf(bitmap), (std::vector<std::vector<std::uint8_t>>{{0x12, 0x34, 0x56, 0x78},
                                                                    {0x12, 0x34, 0x56, 0x78}}));
  // The third pixel of 0x12 0x34 is index 3, whose red is 3 * 16 = 48.
  EXPECT_EQ(bitmap.pixel(2, 1), makeColour(48, 0, 0));
}

TEST(MagReader, ClearFlagBitRepeatsTheCodesOfTheLineAbove) {
  // Line 1 sets codes 4,4; line 2's flagA bit is 0, so it copies line 1.
  MagAreas a;
  a.xEnd = 7;
  a.yEnd = 2;
  a.flagA = {0x40};
  a.flagB = {0x44};
  a.pixels = {0x12, 0x34, 0x56, 0x78};
  const Bitmap bitmap = decode(test::buildMag(a));
  ASSERT_EQ(bitmap.height(), 3);
  EXPECT_EQ(rowsOf(bitmap)[2], (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78}));
}

TEST(MagReader, WidthIsRoundedToWholeGroups) {
  // The start is rounded down and the end up, to 8 pixels with 16 colours or 4 with 256. For 5..12
  // that gives 0..15, width 16, but 4..15, width 12.
  const struct {
    bool colours256;
    int xStart, xEnd, width;
  } cases[] = {{false, 3, 12, 16}, {true, 3, 12, 16}, {false, 5, 12, 16},
               {true, 5, 12, 12},  {false, 0, 7, 8},  {true, 0, 0, 4}};
  for (const auto& c : cases) {
    MagAreas a;
    a.colours256 = c.colours256;
    a.xStart = c.xStart;
    a.xEnd = c.xEnd;
    a.flagA = {0};
    // More than the widest case needs, which is one row of 16 bytes; the surplus must not be an
    // error.
    a.pixels.assign(64, 0x11);
    TMAGImage image;
    image.loadFromBytes(test::buildMag(a));
    EXPECT_EQ(image.toBitmap().width(), c.width)
        << c.colours256 << " " << c.xStart << ".." << c.xEnd;
    EXPECT_EQ(image.xStart(), c.xStart / (c.colours256 ? 4 : 8) * (c.colours256 ? 4 : 8));
  }
}

TEST(MagReader, TwoHundredLineFlagChangesNothing) {
  for (int mode : {0x00, 0x01}) {
    MagAreas a;
    a.mode = mode;
    a.xEnd = 7;
    a.yEnd = 199;
    // One bit per line for 200 lines is 25 bytes. All are clear, so every line takes its own 4
    // pixel bytes.
    a.flagA.assign(25, 0);
    a.pixels.assign(200 * 4, 0x35);
    TMAGImage image;
    image.loadFromBytes(test::buildMag(a));
    EXPECT_EQ(image.toBitmap().height(), 200);
    EXPECT_EQ(image.is200Line(), mode == 1);
  }
}

TEST(MagReader, PaletteIsGreenRedBlue) {
  MagAreas a;
  a.colours256 = true;
  a.xEnd = 3;
  a.flagA = {0};
  a.pixels = {0, 255, 0, 0};
  a.palette.assign(256, PaletteEntry{});
  a.palette[0] = {10, 20, 30};
  a.palette[255] = {1, 2, 3};
  const Bytes file = test::buildMag(a);
  const Bitmap bitmap = decode(file);
  EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format8Bit);
  ASSERT_EQ(bitmap.palette().size(), 256u);
  EXPECT_EQ(bitmap.palette()[0], (PaletteEntry{10, 20, 30}));
  EXPECT_EQ(bitmap.pixel(1, 0), makeColour(1, 2, 3));
  // In the file: green first.
  const std::size_t h = 32 + 4 + 1;
  // The palette starts 32 bytes into the header, which itself follows the 32 fixed bytes, the
  // 4-byte comment and the 0x1A.
  EXPECT_EQ(file[h + 32], 20);
  EXPECT_EQ(file[h + 33], 10);
}

TEST(MagReader, SignatureMustMatchExactly) {
  MagAreas a;
  a.xEnd = 7;
  a.flagA = {0};
  a.pixels = {1, 2, 3, 4};
  const Bytes good = test::buildMag(a);
  ASSERT_EQ(errorOf(good), "");
  for (std::size_t i = 0; i < 8; ++i) {
    Bytes bad = good;
    // Both branches flip bit 0x20, so a letter only changes case and must still be refused.
    bad[i] = static_cast<std::uint8_t>(bad[i] == 'M' ? 'm' : bad[i] ^ 0x20);
    EXPECT_EQ(errorOf(bad), "MAG image error:is not MAG.") << i;
  }
  // The signature is judged before the length: this short input is not MAG, while a 20-byte file
  // with a good signature is reported as truncated.
  EXPECT_EQ(errorOf({'M', 'A', 'K'}), "MAG image error:is not MAG.");
}

TEST(MagReader, MalformedFilesAreRefused) {
  MagAreas base;
  base.xEnd = 7;
  base.yEnd = 1;
  base.flagA = {0xC0};
  base.flagB = {0x00, 0x44};
  base.pixels = {1, 2, 3, 4};
  const Bytes good = test::buildMag(base);
  // The undamaged file must load, or the cases below could fail for a reason other than their own
  // damage.
  ASSERT_EQ(errorOf(good), "");
  const std::size_t h = 32 + base.comment.size() + 1;

  // Overwrites a header field low byte first. Area offsets count from h, so 0xFFFFFFFF as the
  // flagB offset also catches a 32-bit sum: 37 + 0xFFFFFFFF wraps to 36, which lies inside the
  // file.
  auto patched = [&](std::size_t at, std::uint32_t value, int bytes) {
    Bytes file = good;
    for (int i = 0; i < bytes; ++i)
      file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return file;
  };
  auto cut = [&](std::size_t size) {
    return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
  };
  auto withCodes = [&](std::vector<int> line1) {
    MagAreas a = base;
    a.flagB = {0x00, static_cast<std::uint8_t>(line1[0] << 4 | line1[1])};
    return test::buildMag(a);
  };
  MagAreas up = base;
  up.yEnd = 0;
  up.flagA = {0x80};
  // Code 4 in the first unit of the only line points at line -1.
  up.flagB = {0x40};
  Bytes zeroInComment = good;
  zeroInComment[33] = 0;
  Bytes headerNotZero = good;
  headerNotZero[h] = 1;

  const struct {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"shorter than 32 bytes", cut(20), "MAG image error:file is truncated."},
      {"no 0x1A", cut(h - 1), "MAG image error:header not found."},
      {"header cut short", cut(h + 20), "MAG image error:file is truncated."},
      {"palette cut short", cut(h + 40), "MAG image error:file is truncated."},
      {"pixel data cut short", cut(good.size() - 1), "MAG image error:file is truncated."},
      {"flagA offset past the end", patched(h + 12, 0x7FFFFFF0, 4),
       "MAG image error:file is truncated."},
      {"flagB offset past the end", patched(h + 16, 0xFFFFFFFF, 4),
       "MAG image error:file is truncated."},
      {"pixel offset past the end", patched(h + 24, 100000, 4),
       "MAG image error:file is truncated."},
      {"height larger than flagA", patched(h + 10, 5000, 2), "MAG image error:file is truncated."},
      {"x end before x start", patched(h + 4, 100, 2), "MAG image error:header is invalid."},
      {"y end before y start", patched(h + 6, 3, 2), "MAG image error:header is invalid."},
      {"copy from above line 0", test::buildMag(up),
       "MAG image error:copy reference outside the image."},
      {"copy from left of unit 0", withCodes({1, 0}),
       "MAG image error:copy reference outside the image."},
      {"copy from 2 lines up on line 1", withCodes({6, 6}),
       "MAG image error:copy reference outside the image."},
      {"0x00 before the header", zeroInComment, "MAG image error:header is invalid."},
      {"header top byte not 0", headerNotZero, "MAG image error:header is invalid."},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.file), c.message) << c.name;
  // The same helper with legal sources: unit 0 copies from above and unit 1 from unit 0.
  EXPECT_EQ(errorOf(withCodes({4, 1})), "");
}

// Encoded with every copy code the writer can use, decoded back exactly.
TEST(MagReader, RoundTripOfPatternedImages) {
  for (const bool colours256 : {false, true}) {
    const int width = 64, height = 40;
    const int rowBytes = colours256 ? width : width / 2;
    const Bytes noise =
        test::randomBytes(static_cast<std::size_t>(rowBytes * height), colours256 ? 3 : 4);
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < height; ++y) {
      std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
      for (int x = 0; x < rowBytes; ++x) {
        const std::uint8_t n = noise[static_cast<std::size_t>(y * rowBytes + x)];
        // Mostly repeated tiles, some noise: copies of every distance occur.
        row[static_cast<std::size_t>(x)] =
            n < 40 ? n : static_cast<std::uint8_t>((x / 8 % 2) * 17 + (y % 4) * 3);
      }
      rows.push_back(row);
    }
    const MagAreas areas = test::encodeMag(colours256, width, rows);
    // Fewer pixel bytes than the raw picture proves that copy codes were used; with code 0
    // throughout, the round trip would pass without testing them.
    ASSERT_LT(areas.pixels.size(), static_cast<std::size_t>(rowBytes * height));
    EXPECT_EQ(rowsOf(decode(test::buildMag(areas))), rows) << colours256;
  }
}

std::vector<std::uint8_t> pillowRgb(const std::string& png, int& width, int& height) {
  const test::CommandResult result = test::runCommand(
      "/usr/bin/python3 " + test::shellQuote(std::string(PIXMEND_TEST_TOOLS_DIR) + "/png_rgb.py") +
      " " + test::shellQuote(png));
  // ASSERT_EQ cannot be used in a function that returns a value.
  EXPECT_EQ(result.status, 0);
  const auto newline = result.output.find('\n');
  // Width and height then stay as the caller set them, 0, and its size checks fail.
  if (newline == std::string::npos) return {};
  std::istringstream(result.output.substr(0, newline)) >> width >> height;
  // Only the first newline separates the size line from the pixels, since pixel bytes may hold the
  // same value.
  return {result.output.begin() + static_cast<std::ptrdiff_t>(newline) + 1, result.output.end()};
}

TEST(MagReader, SampleFilesMatchTheirReferenceRenders) {
  const std::vector<std::string> files = test::testDataFiles("mag/pymag", ".mag");
  // Without this count an empty folder would pass with nothing compared.
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const std::string name = std::filesystem::path(path).stem().string();
    int width = 0, height = 0;
    const auto expected =
        pillowRgb(test::testDataPath("mag/reference/" + name + ".png"), width, height);
    Bitmap bitmap;
    readImage(path, bitmap);
    // Sizes come first because the pixel lists are flat and would not show a different row length.
    ASSERT_EQ(bitmap.width(), width);
    ASSERT_EQ(bitmap.height(), height);
    EXPECT_EQ(bitmap.pixelFormat(), name.find("256c") != std::string::npos
                                        ? PixelFormat::Format8Bit
                                        : PixelFormat::Format4Bit);
    EXPECT_TRUE(test::rgbPixels(bitmap) == expected);
  }
}

}  // namespace
}  // namespace pixmend
