#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "core/bitmap.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/standard_palettes.h"
#include "formats/bmp/bmp_reader.h"
#include "formats/bmp/bmp_writer.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::makeBitmap;
using test::rgbPixels;
using test::testDataPath;

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bitmap readBytes(const std::vector<std::uint8_t>& bytes) { return readBmpData(bytes); }

std::vector<std::uint32_t> randomColours(std::size_t count, std::uint32_t seed,
                                         unsigned modulo = 0) {
  const auto bytes = test::randomBytes(count * 3, seed);
  std::vector<std::uint32_t> colours;
  for (std::size_t i = 0; i < count; ++i) {
    if (modulo)
      colours.push_back(bytes[3 * i] % modulo);
    else
      colours.push_back(makeColour(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]));
  }
  return colours;
}

TEST(BmpFile, EightBitFileHasPaletteAndPixelsAtOffset1078) {
  Bitmap b =
      makeBitmap(PixelFormat::Format8Bit, 5, 3, randomColours(15, 1, 256), halftonePalette());
  const auto file = bmpFileData(b);
  EXPECT_EQ(b.stride(), 8);
  EXPECT_EQ(file.size(), 14u + 40 + 1024 + 8 * 3);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(le32(file, 2), file.size());
  EXPECT_EQ(le32(file, 10), 1078u);
  EXPECT_EQ(le32(file, 14), 40u);                  // header size
  EXPECT_EQ(le32(file, 22), 3u);                   // positive height: bottom-up
  EXPECT_EQ(file[28], 8);                          // bits per pixel
  EXPECT_EQ(le32(file, 46), 256u);                 // colour-table entries
  EXPECT_EQ(b.packedDibHeaderSize(), 40u + 1024);  // sizes known before filling
  EXPECT_EQ(b.packedDibPixelSize(), 24u);
  // The pixel data is the memory block as it is: the bottom row first.
  EXPECT_EQ(std::memcmp(file.data() + 1078, std::as_const(b).row(2), 8), 0);
}

TEST(BmpFile, SixteenBitFileCarriesItsMasks) {
  Bitmap b = makeBitmap(PixelFormat::Format16Bit, 2, 2, randomColours(4, 2));
  const auto file = bmpFileData(b);
  EXPECT_EQ(le32(file, 30), 3u);  // compression: colour masks
  EXPECT_EQ(le32(file, 54), 0xF800u);
  EXPECT_EQ(le32(file, 58), 0x07E0u);
  EXPECT_EQ(le32(file, 62), 0x001Fu);
  EXPECT_EQ(le32(file, 10), 66u);
}

// Writing and reading back gives the same layout, palette and pixels.
TEST(BmpFile, EveryLayoutRoundTrips) {
  const Palette sixteen(standardPalette16());
  struct Case {
    PixelFormat format;
    unsigned indices;  // 0 for true colour
    Palette palette;
  };
  const Case cases[] = {
      {PixelFormat::Format1Bit, 2, {{1, 2, 3}, {250, 240, 230}}},
      {PixelFormat::Format4Bit, 16, sixteen},
      {PixelFormat::Format8Bit, 200,
       Palette(halftonePalette().begin(), halftonePalette().begin() + 200)},
      {PixelFormat::Format15Bit, 0, {}},
      {PixelFormat::Format16Bit, 0, {}},
      {PixelFormat::Format24Bit, 0, {}},
      {PixelFormat::Format32Bit, 0, {}},
  };
  test::TemporaryFolder folder;
  for (const Case& c : cases)
    for (int width : {1, 7, 33}) {
      const Bitmap b =
          makeBitmap(c.format, width, 3,
                     randomColours(static_cast<std::size_t>(width) * 3, 3, c.indices), c.palette);
      const std::string path = folder.file("round.bmp");
      writeBmpFile(b, path);
      Bitmap back;
      back = readBmpFile(path);
      EXPECT_EQ(back.pixelFormat(), c.format) << layoutLabel(c.format);
      EXPECT_EQ(back.palette(), b.palette()) << layoutLabel(c.format);
      EXPECT_EQ(rgbPixels(back), rgbPixels(b)) << layoutLabel(c.format) << " width " << width;
    }
  // The device layout is written with the display's depth.
  Bitmap device;
  device.setSize(3, 2);
  const Bitmap back = readBytes(bmpFileData(device));
  EXPECT_EQ(back.pixelFormat(), PixelFormat::Format32Bit);
  EXPECT_EQ(rgbPixels(back), rgbPixels(device));
}

TEST(BmpFile, MaskedLayoutsReadAsCustomAndRoundTrip) {
  Bitmap b;
  b = readBmpFile(testDataPath("bmp/bmpsuite/g/rgb32bf.bmp"));
  EXPECT_EQ(b.pixelFormat(), PixelFormat::FormatCustom);
  EXPECT_EQ(b.bitsPerPixel(), 32);
  EXPECT_EQ(b.channelMasks(), (ChannelMasks{0xFF000000, 0xFF0, 0xFF0000}));
  const Bitmap back = readBytes(bmpFileData(b));
  EXPECT_EQ(back.pixelFormat(), PixelFormat::FormatCustom);
  EXPECT_EQ(back.channelMasks(), b.channelMasks());
  EXPECT_EQ(rgbPixels(back), rgbPixels(b));
  Bitmap reference;
  reference = readBmpFile(testDataPath("bmp/bmpsuite/g/rgb24.bmp"));
  EXPECT_EQ(rgbPixels(b), rgbPixels(reference));
}

// The BMP Suite draws one picture in many encodings: each must decode to it.
TEST(BmpFile, EncodingsOfOnePictureDecodeAlike) {
  const std::map<std::string, std::vector<std::string>> same = {
      {"g/pal8.bmp",
       {"g/pal8rle.bmp", "g/pal8topdown.bmp", "g/pal8v4.bmp", "g/pal8v5.bmp", "g/pal8os2.bmp",
        "q/pal8os2v2.bmp", "q/pal8os2v2-16.bmp", "q/pal8offs.bmp"}},
      {"g/pal4.bmp", {"g/pal4rle.bmp"}},
      {"g/rgb24.bmp", {"g/rgb32.bmp", "g/rgb32bfdef.bmp", "q/rgb32h52.bmp", "q/rgb32-xbgr.bmp"}},
      {"g/rgb16.bmp", {"g/rgb16bfdef.bmp"}},
  };
  for (const auto& [reference, others] : same) {
    Bitmap expected;
    expected = readBmpFile(testDataPath("bmp/bmpsuite/" + reference));
    for (const std::string& other : others) {
      Bitmap b;
      b = readBmpFile(testDataPath("bmp/bmpsuite/" + other));
      EXPECT_EQ(b.width(), expected.width()) << other;
      EXPECT_EQ(rgbPixels(b), rgbPixels(expected)) << other << " differs from " << reference;
    }
  }
}

TEST(BmpFile, RunLengthFilesReadIntoTheDeviceLayout) {
  Bitmap b;
  b = readBmpFile(testDataPath("bmp/bmpsuite/g/pal8rle.bmp"));
  EXPECT_EQ(b.pixelFormat(), PixelFormat::FormatDevice);
  EXPECT_TRUE(b.palette().empty());
}

// A small valid 8-bit file to damage: 4 x 2 pixels, 4 palette entries.
std::vector<std::uint8_t> smallFile() {
  Bitmap b = makeBitmap(PixelFormat::Format8Bit, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0},
                        {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
  return bmpFileData(b);
}

// An RLE8 file of 4 x 2 pixels with the given run data.
std::vector<std::uint8_t> rleFile(const std::vector<std::uint8_t>& runs) {
  auto file = smallFile();
  file.resize(14 + 40 + 16);
  put32(file, 30, 1);
  put32(file, 34, static_cast<std::uint32_t>(runs.size()));
  file.insert(file.end(), runs.begin(), runs.end());
  put32(file, 2, static_cast<std::uint32_t>(file.size()));
  return file;
}

TEST(BmpFile, RunLengthDataIsDecodedAndChecked) {
  // Two runs on the bottom line, an absolute run on the top line.
  const Bitmap good = readBytes(rleFile({2, 1, 2, 2, 0, 0, 0, 4, 3, 3, 2, 1, 0, 1}));
  EXPECT_EQ(good.pixel(0, 1), makeColour(255, 0, 0));
  EXPECT_EQ(good.pixel(3, 1), makeColour(0, 255, 0));
  EXPECT_EQ(good.pixel(0, 0), makeColour(0, 0, 255));
  EXPECT_EQ(good.pixel(3, 0), makeColour(255, 0, 0));
  // A delta skips pixels, which take the first palette entry.
  const Bitmap skipped = readBytes(rleFile({0, 2, 3, 1, 1, 3, 0, 1}));
  EXPECT_EQ(skipped.pixel(3, 0), makeColour(0, 0, 255));
  EXPECT_EQ(skipped.pixel(0, 1), kBlack);
}

// The file-size, image-size and resolution fields say nothing the pixels
// need: whatever they hold, a file whose rows are all there opens with them.
const char* const kHarmlessSuiteFiles[] = {"badfilesize.bmp", "baddens1.bmp", "baddens2.bmp",
                                           "badbitssize.bmp"};

TEST(BmpFile, FieldsThatDoNotChangeThePixelsDoNotRefuseAFile) {
  const std::vector<std::uint8_t> runs = {2, 1, 2, 2, 0, 0, 0, 4, 3, 3, 2, 1, 0, 1};
  const struct {
    const char* what;
    bool runLength;
    std::size_t offset;
    std::uint32_t value;
  } cases[] = {
      {"file size beyond the file", false, 2, 0x7DDDDDDD},
      {"file size 0", false, 2, 0},
      {"image size beyond the file", false, 34, 0x7FFFFFF0},
      {"image size too small", false, 34, 3},
      {"horizontal resolution 30000000", false, 38, 30000000},
      {"vertical resolution negative", false, 42, 0x80000000},
      {"run-length: file size beyond the file", true, 2, 0x7DDDDDDD},
      {"run-length: image size beyond the file", true, 34, 0x7FFFFFF0},
      {"run-length: resolution 30000000", true, 38, 30000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> sound = c.runLength ? rleFile(runs) : smallFile();
    std::vector<std::uint8_t> odd = sound;
    put32(odd, c.offset, c.value);
    Bitmap read;
    ASSERT_NO_THROW(read = readBytes(odd));
    EXPECT_EQ(rgbPixels(read), rgbPixels(readBytes(sound)));
  }
  // The suite's files of this kind are its 1-bit picture with one such field.
  const Bitmap pal1 = readBmpFile(testDataPath("bmp/bmpsuite/g/pal1.bmp"));
  for (const char* name : kHarmlessSuiteFiles) {
    SCOPED_TRACE(name);
    Bitmap read;
    ASSERT_NO_THROW(read = readBmpFile(testDataPath(std::string("bmp/bmpsuite/b/") + name)));
    EXPECT_EQ(rgbPixels(read), rgbPixels(pal1));
  }
}

// Damaged files are refused with the bitmap error and leave the target as it was.
TEST(BmpFile, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
  };
  std::vector<Case> cases;
  auto damaged = [&](const char* what, auto change) {
    auto f = smallFile();
    change(f);
    cases.push_back({what, f});
  };
  damaged("not BM", [](auto& f) { f[1] = 'A'; });
  damaged("planes 2", [](auto& f) { f[26] = 2; });
  damaged("width 0", [](auto& f) { put32(f, 18, 0); });
  damaged("negative width", [](auto& f) { put32(f, 18, 0xFFFFFFFC); });
  damaged("height 0", [](auto& f) { put32(f, 22, 0); });
  damaged("2 bits a pixel", [](auto& f) { f[28] = 2; });
  damaged("header size 20", [](auto& f) { put32(f, 14, 20); });
  damaged("257 colours", [](auto& f) { put32(f, 46, 257); });
  damaged("colour table past the end", [](auto& f) { put32(f, 46, 200); });
  damaged("index past the palette", [](auto& f) { put32(f, 46, 3); });
  damaged("pixel offset past the end", [](auto& f) { put32(f, 10, 5000); });
  damaged("pixel data cut short", [](auto& f) {
    f.resize(f.size() - 1);
    put32(f, 2, static_cast<std::uint32_t>(f.size()));
  });
  damaged("size that overflows", [](auto& f) {
    put32(f, 18, 0x7FFFFFFF);
    put32(f, 22, 0x7FFFFFFF);
  });
  damaged("masks on 8 bits", [](auto& f) { put32(f, 30, 3); });
  damaged("unknown compression", [](auto& f) { put32(f, 30, 4); });
  {
    auto headerOnly = smallFile();
    headerOnly.resize(20);
    cases.push_back({"header only", headerOnly});
  }
  cases.push_back({"empty", {}});
  cases.push_back({"run past the line", rleFile({5, 1, 0, 1})});
  cases.push_back({"absolute run past the line", rleFile({0, 5, 1, 1, 1, 1, 1, 0, 0, 1})});
  cases.push_back({"run index past the palette", rleFile({2, 7, 0, 1})});
  cases.push_back({"delta past the picture", rleFile({0, 2, 1, 5, 0, 1})});
  cases.push_back({"line past the picture", rleFile({0, 0, 0, 0, 0, 0, 1, 1, 0, 1})});
  cases.push_back({"delta cut short", rleFile({0, 2, 1})});
  {
    auto huge = rleFile({0, 1});
    put32(huge, 18, 100000);
    put32(huge, 22, 100000);
    cases.push_back({"run-length size no bitmap can hold", huge});
  }
  {
    auto topDown = rleFile({0, 1});
    put32(topDown, 22, static_cast<std::uint32_t>(-2));
    cases.push_back({"top-down run-length file", topDown});
  }
  for (const Case& c : cases) {
    Bitmap b = makeBitmap(PixelFormat::Format24Bit, 1, 1, {makeColour(1, 2, 3)});
    try {
      b = readBmpData(c.file);
      ADD_FAILURE() << c.what << ": read without error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), kInvalidBitmapMessage) << c.what;
    }
    EXPECT_EQ(b.width(), 1) << c.what;
    EXPECT_EQ(b.pixel(0, 0), makeColour(1, 2, 3)) << c.what;
  }
}

TEST(BmpFile, NewerHeadersAndTopDownFilesAreRead) {
  auto file = smallFile();
  const Bitmap bottomUp = readBytes(file);
  // Top-down: the same rows stored in the other order.
  auto topDown = file;
  put32(topDown, 22, static_cast<std::uint32_t>(-2));
  const std::size_t offset = le32(file, 10);
  std::memcpy(topDown.data() + offset, file.data() + offset + 4, 4);
  std::memcpy(topDown.data() + offset + 4, file.data() + offset, 4);
  EXPECT_EQ(rgbPixels(readBytes(topDown)), rgbPixels(bottomUp));
  // A 124-byte header in front of the same colour table and pixels.
  std::vector<std::uint8_t> v5(file.begin(), file.begin() + 54);
  v5.insert(v5.end(), 84, 0);
  v5.insert(v5.end(), file.begin() + 54, file.end());
  put32(v5, 14, 124);
  put32(v5, 10, static_cast<std::uint32_t>(offset + 84));
  put32(v5, 2, static_cast<std::uint32_t>(v5.size()));
  EXPECT_EQ(rgbPixels(readBytes(v5)), rgbPixels(bottomUp));
}

// Pillow, an independent reader, decodes every valid suite file to the same
// size and pixels.
TEST(BmpFile, ValidSuiteFilesMatchAnIndependentReader) {
  const std::string script = std::string(PIXMEND_TEST_TOOLS_DIR) + "/pil_rgb.py";
  int compared = 0;
  for (const std::string& path : test::testDataFiles("bmp/bmpsuite/g", ".bmp")) {
    // This Pillow decodes RLE4 data wrongly (its pal4rle differs from its own
    // pal4); EncodingsOfOnePictureDecodeAlike checks ours against pal4.
    if (path.ends_with("/pal4rle.bmp")) continue;
    const auto oracle = test::runCommand("/usr/bin/python3 " + test::shellQuote(script) + " " +
                                         test::shellQuote(path) + " 2>/dev/null");
    if (oracle.status != 0) continue;  // Pillow refuses a few valid layouts
    const auto newline = oracle.output.find('\n');
    ASSERT_NE(newline, std::string::npos) << path;
    int width = 0, height = 0;
    std::istringstream(oracle.output.substr(0, newline)) >> width >> height;
    std::vector<std::uint8_t> expected(
        oracle.output.begin() + static_cast<std::ptrdiff_t>(newline) + 1, oracle.output.end());
    Bitmap b;
    b = readBmpFile(path);
    EXPECT_EQ(b.width(), width) << path;
    EXPECT_EQ(b.height(), height) << path;
    std::vector<std::uint8_t> ours = rgbPixels(b);
    if (b.bitsPerPixel() == 16) {
      // Readers widen 5- and 6-bit components differently; compare the
      // components the file holds.
      const bool sixBitGreen = b.pixelFormat() == PixelFormat::Format16Bit;
      for (auto* pixels : {&ours, &expected})
        for (std::size_t i = 0; i < pixels->size(); ++i)
          (*pixels)[i] =
              static_cast<std::uint8_t>((*pixels)[i] >> ((i % 3 == 1 && sixBitGreen) ? 2 : 3));
    }
    EXPECT_EQ(ours, expected) << path;
    ++compared;
  }
  // Pillow reads 25 of the other 26 valid files; make sure it really ran.
  EXPECT_GE(compared, 25);
}

TEST(BmpFile, BrokenSuiteFilesAreRefusedAndOddOnesDoNotCrash) {
  for (const std::string& path : test::testDataFiles("bmp/bmpsuite/b", ".bmp")) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (std::ranges::find(kHarmlessSuiteFiles, name) != std::end(kHarmlessSuiteFiles)) continue;
    Bitmap b;
    try {
      b = readBmpFile(path);
      ADD_FAILURE() << path << " was read";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), kInvalidBitmapMessage) << path;
    }
  }
  for (const char* folder : {"bmp/bmpsuite/q", "bmp/bmpsuite/x"})
    for (const std::string& path : test::testDataFiles(folder, ".bmp")) {
      Bitmap b;
      try {
        b = readBmpFile(path);
        EXPECT_FALSE(b.isEmpty()) << path;
        rgbPixels(b);
      } catch (const Error& e) {
        EXPECT_STREQ(e.what(), kInvalidBitmapMessage) << path;
      }
    }
}

// The suite's alpha files draw one picture with alpha in several encodings.
// Pillow reads the plainest of them (32-bit, V5 header, 8-bit alpha mask);
// the others must decode alike, to the precision of their alpha fields.
TEST(BmpFile, AlphaMasksGiveTheAlphaLayout) {
  const std::string folder = "bmp/bmpsuite/q/";
  const std::string reference = testDataPath(folder + "rgba32-1.bmp");
  const test::PillowPicture pillow = test::decodeRgbaWithPillow(reference);
  ASSERT_TRUE(pillow.read);
  const struct {
    const char* file;
    int tolerance;  // half a step of the file's narrowest field
  } cases[] = {
      {"rgba32-1.bmp", 0},  {"rgba32-2.bmp", 0},    {"rgba32abf.bmp", 0},
      {"rgba32h56.bmp", 0}, {"rgba16-4444.bmp", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Bitmap b = readBmpFile(testDataPath(folder + c.file));
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Format32BitAlpha);
    ASSERT_EQ(b.width(), pillow.width);
    ASSERT_EQ(b.height(), pillow.height);
    EXPECT_LE(test::largestVisibleDifference(pillow.rgb, test::rgbaPixels(b)), c.tolerance);
  }
  // A 2-bit alpha field widens to four levels.
  const Bitmap twoBits = readBmpFile(testDataPath(folder + "rgba32-1010102.bmp"));
  ASSERT_EQ(twoBits.pixelFormat(), PixelFormat::Format32BitAlpha);
  std::set<int> levels;
  for (int y = 0; y < twoBits.height(); ++y)
    for (int x = 0; x < twoBits.width(); ++x) levels.insert(twoBits.alphaAt(x, y));
  EXPECT_EQ(levels, (std::set<int>{0, 85, 170, 255}));
  // A 32-bit BI_RGB file has no alpha, whatever its fourth bytes hold.
  EXPECT_EQ(readBmpFile(testDataPath(folder + "rgb32fakealpha.bmp")).pixelFormat(),
            PixelFormat::Format32Bit);
}

// Writers that meant no alpha often leave an alpha field 0 everywhere; such a
// file shows opaque, and one opaque everywhere keeps its colour layout.
TEST(BmpFile, AlphaFieldsAllZeroOrAllFullReadOpaque) {
  const Bitmap picture = test::makeRgbaBitmap(
      3, 2, {255, 0, 0, 10, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 255, 6, 5, 4, 200, 3, 2, 1, 1});
  const std::vector<std::uint8_t> file = bmpFileData(picture);
  const std::size_t offset = le32(file, 10);
  for (const int alpha : {0, 255}) {
    SCOPED_TRACE(alpha);
    std::vector<std::uint8_t> same = file;
    for (std::size_t i = offset + 3; i < same.size(); i += 4)
      same[i] = static_cast<std::uint8_t>(alpha);
    const Bitmap b = readBytes(same);
    EXPECT_FALSE(carriesAlpha(b));
    EXPECT_EQ(b.bitsPerPixel(), 32);
    EXPECT_EQ(rgbPixels(b), rgbPixels(picture));
  }
}

// Pictures with alpha are written 32-bit with an alpha mask in a V5 header,
// indexed ones with transparent entries too; Pillow and our reader read the
// same alpha and, where it is above 0, the same colours.
TEST(BmpFile, AlphaPicturesAreWrittenWithAnAlphaMask) {
  Bitmap gradient = makeBitmap(PixelFormat::Format24Bit, 17, 9, randomColours(17 * 9, 5));
  gradient.setPixelFormat(PixelFormat::Format32BitAlpha);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) gradient.row(y)[4 * x + 3] = static_cast<std::uint8_t>(x * 15 + y);
  const Bitmap indexed = makeBitmap(
      PixelFormat::Format4Bit, 5, 3, randomColours(15, 6, 3),
      {PaletteEntry{200, 10, 20, 0}, PaletteEntry{1, 2, 3, 100}, PaletteEntry{40, 50, 60}});
  test::TemporaryFolder folder;
  for (const auto& [name, picture] : {std::pair{"gradient", gradient}, {"indexed", indexed}}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> file = bmpFileData(picture);
    EXPECT_EQ(le32(file, 14), 124u);              // a V5 header
    EXPECT_EQ(le32(file, 14 + 52), 0xFF000000u);  // its alpha mask
    const Bitmap back = readBytes(file);
    EXPECT_EQ(back.pixelFormat(), PixelFormat::Format32BitAlpha);
    EXPECT_EQ(test::largestVisibleDifference(test::rgbaPixels(picture), test::rgbaPixels(back)), 0);
    const std::string path = folder.file(std::string(name) + ".bmp");
    writeFileBytes(path, file);
    const test::PillowPicture pillow = test::decodeRgbaWithPillow(path);
    ASSERT_TRUE(pillow.read);
    EXPECT_EQ(test::largestVisibleDifference(test::rgbaPixels(picture), pillow.rgb), 0);
  }
}

TEST(BmpFile, MissingFileNamesTheFile) {
  Bitmap b;
  try {
    b = readBmpFile("/nonexistent/x.bmp");
    ADD_FAILURE() << "read a missing file";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/x.bmp"), std::string::npos);
  }
}

}  // namespace
}  // namespace pixmend
