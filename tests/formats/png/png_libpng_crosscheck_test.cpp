// Cross-checks against libpng, an independent decoder: every valid PngSuite
// file decodes to the same colours (after the same reductions: 16-bit samples
// cut to the high byte, our gamma rule applied to libpng's un-gamma'd output,
// both laid over white, libpng's with its png_composite, unless the file has
// a single grey or RGB colour key); the alpha files keep libpng's alpha and,
// where it is not 0, its colours; every broken one fails with its PNG error; and libpng
// reads every file our encoder writes with the same pixels; the profile,
// EXIF and XMP go both ways between our codec and libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <typeindex>

#include "core/alpha.h"
#include "core/file_io.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_encoder.h"
#include "formats/png/png_errors.h"
#include "formats/png/png_test_streams.h"
#include "support/colour_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

struct LibpngImage {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint8_t> alpha;  // one a pixel, 255 where the file has none
  bool hasGamma = false;
  png_fixed_point gamma = 0;
};

// Decodes to 8-bit RGB and alpha with libpng: palettes, grey and tRNS
// expanded, 16 bits stripped to the high byte, no gamma.
void decodeWithLibpng(std::FILE* file, LibpngImage& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    out.ok = false;
    return;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.hasGamma = png_get_gAMA_fixed(png, info, &out.gamma) != 0;
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::uint8_t> rgba(rowBytes * static_cast<std::size_t>(out.height), 0);
  for (int y = 0; y < out.height; ++y)
    rows.push_back(rgba.data() + rowBytes * static_cast<std::size_t>(y));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  out.ok = rowBytes == static_cast<std::size_t>(out.width) * 4;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    out.rgb.insert(out.rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    out.alpha.push_back(rgba[i + 3]);
  }
}

LibpngImage libpngRead(const std::string& path) {
  LibpngImage image;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  decodeWithLibpng(file, image);
  std::fclose(file);
  return image;
}

// The gamma rule: level^(1 / (gamma / 100000 * 2.2)), rounded half to even.
std::vector<std::uint8_t> gammaTable(png_fixed_point gamma) {
  std::vector<std::uint8_t> table(256);
  for (int i = 0; i < 256; ++i) {
    if (gamma == 0) {
      table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
      continue;
    }
    const long double e = 1.0L / (static_cast<long double>(gamma) / 100000.0L * 2.2L);
    table[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(std::nearbyintl(std::pow(i / 255.0L, e) * 255.0L));
  }
  return table;
}

std::string fileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

TEST(PngLibpngCrossCheck, EveryValidPngSuiteFileDecodesToLibpngsColours) {
  const auto files = test::testDataFiles("png/pngsuite", ".png");
  int checked = 0;
  for (const std::string& path : files) {
    if (fileName(path)[0] == 'x') continue;
    SCOPED_TRACE(fileName(path));
    const LibpngImage expected = libpngRead(path);
    ASSERT_TRUE(expected.ok);
    Bitmap ours;
    ASSERT_NO_THROW(ours = readPngFile(path));
    ASSERT_EQ(ours.width(), expected.width);
    ASSERT_EQ(ours.height(), expected.height);
    const auto gamma = gammaTable(expected.hasGamma ? expected.gamma : 0);
    std::vector<std::uint8_t> mapped(expected.rgb.size());
    for (std::size_t i = 0; i < mapped.size(); ++i) {
      mapped[i] = gamma[expected.rgb[i]];
      // A colour key stays a key; any other alpha is compared over white.
      if (!ours.transparent()) png_composite(mapped[i], mapped[i], expected.alpha[i / 3], 255);
    }
    Bitmap shown = ours;
    flattenOver(shown, kWhite);
    const std::vector<std::uint8_t> got = test::rgbPixels(shown);
    std::size_t first = 0;
    while (first < got.size() && got[first] == mapped[first]) ++first;
    EXPECT_EQ(first, got.size()) << "first difference at pixel " << first / 3 << ": ours "
                                 << int(got[first]) << ", libpng " << int(mapped[first]);
    ++checked;
  }
  EXPECT_EQ(checked, 162);
}

TEST(PngLibpngCrossCheck, IndexedPngSuiteFilesKeepTheirLayoutAndPalette) {
  const struct {
    const char* file;
    PixelFormat format;
    std::size_t paletteSize;
  } cases[] = {
      {"basn0g01.png", PixelFormat::Format1Bit, 2},
      {"basn0g02.png", PixelFormat::Format4Bit, 16},
      {"basn0g04.png", PixelFormat::Format4Bit, 16},
      {"basn0g08.png", PixelFormat::Format8Bit, 256},
      {"basn0g16.png", PixelFormat::Format8Bit, 256},
      {"basn3p01.png", PixelFormat::Format1Bit, 2},
      {"basn3p02.png", PixelFormat::Format4Bit, 4},
      {"basn3p04.png", PixelFormat::Format4Bit, 15},
      {"basn3p08.png", PixelFormat::Format8Bit, 256},
      {"basn2c08.png", PixelFormat::Format24Bit, 0},
      // Alpha channels that are not opaque everywhere, and palette alpha.
      {"basn4a08.png", PixelFormat::Format32BitAlpha, 0},
      {"basn6a16.png", PixelFormat::Format32BitAlpha, 0},
      {"tbbn3p08.png", PixelFormat::Format8Bit, 246},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Bitmap bitmap = readPngFile(test::testDataPath(std::string("png/pngsuite/") + c.file));
    EXPECT_EQ(bitmap.pixelFormat(), c.format);
    EXPECT_EQ(bitmap.palette().size(), c.paletteSize);
  }
}

// Every PngSuite file with alpha that is not 255 everywhere (an alpha
// channel, or palette entries given alpha by tRNS) is read with exactly
// libpng's alpha and, where alpha is not 0, libpng's colours (gamma-mapped by
// our rule; alpha never is). Files libpng finds opaque, and grey or RGB colour
// keys, read without alpha.
TEST(PngLibpngCrossCheck, AlphaPngSuiteFilesKeepLibpngsAlphaAndColours) {
  std::vector<std::string> withAlpha;
  for (const std::string& path : test::testDataFiles("png/pngsuite", ".png")) {
    if (fileName(path)[0] == 'x') continue;
    SCOPED_TRACE(fileName(path));
    const LibpngImage expected = libpngRead(path);
    ASSERT_TRUE(expected.ok);
    const Bitmap ours = readPngFile(path);
    const bool libpngAlpha = std::ranges::any_of(expected.alpha, [](auto a) { return a != 255; });
    EXPECT_EQ(!isFullyOpaque(ours), libpngAlpha && !ours.transparent());
    if (isFullyOpaque(ours)) continue;
    withAlpha.push_back(fileName(path));
    const auto gamma = gammaTable(expected.hasGamma ? expected.gamma : 0);
    const std::vector<std::uint8_t> got = test::rgbaPixels(ours);
    ASSERT_EQ(got.size(), expected.alpha.size() * 4);
    std::size_t differences = 0;
    for (std::size_t i = 0; i < expected.alpha.size(); ++i) {
      const std::uint8_t alpha = expected.alpha[i];
      bool same = got[4 * i + 3] == alpha;
      for (std::size_t c = 0; c < 3 && alpha > 0; ++c)
        same = same && got[4 * i + c] == gamma[expected.rgb[3 * i + c]];
      if (!same && differences++ == 0) ADD_FAILURE() << "first difference at pixel " << i;
    }
    EXPECT_EQ(differences, 0u);
  }
  // The PngSuite files with alpha channels, 8 and 16 bits, plain and
  // interlaced, and the palette files whose tRNS clears or fades entries.
  EXPECT_EQ(withAlpha,
            (std::vector<std::string>{
                "basi4a08.png", "basi4a16.png", "basi6a08.png", "basi6a16.png", "basn4a08.png",
                "basn4a16.png", "basn6a08.png", "basn6a16.png", "bgai4a08.png", "bgai4a16.png",
                "bgan6a08.png", "bgan6a16.png", "bgbn4a08.png", "bggn4a16.png", "bgwn6a08.png",
                "bgyn6a16.png", "pp0n6a08.png", "tbbn3p08.png", "tbgn3p08.png", "tbwn3p08.png",
                "tbyn3p08.png", "tm3n3p02.png", "tp1n3p08.png"}));
}

TEST(PngLibpngCrossCheck, EveryBrokenPngSuiteFileFailsWithItsError) {
  const std::map<std::string, std::type_index> expected = {
      {"xc1n0g08.png", typeid(EPngInvalidIHDR)},
      {"xc9n2c08.png", typeid(EPngInvalidIHDR)},
      {"xcrn0g04.png", typeid(EPNGInvalidFileHeader)},
      {"xcsn0g01.png", typeid(EPngInvalidCRC)},
      {"xd0n2c08.png", typeid(EPngInvalidIHDR)},
      {"xd3n2c08.png", typeid(EPngInvalidIHDR)},
      {"xd9n2c08.png", typeid(EPngInvalidIHDR)},
      {"xdtn0g01.png", typeid(EPNGNoImageData)},
      {"xhdn0g08.png", typeid(EPngInvalidCRC)},
      {"xlfn0g04.png", typeid(EPNGInvalidFileHeader)},
      {"xs1n0g01.png", typeid(EPNGInvalidFileHeader)},
      {"xs2n0g01.png", typeid(EPNGInvalidFileHeader)},
      {"xs4n0g01.png", typeid(EPNGInvalidFileHeader)},
      {"xs7n0g01.png", typeid(EPNGInvalidFileHeader)},
  };
  int broken = 0;
  for (const std::string& path : test::testDataFiles("png/pngsuite", ".png")) {
    const std::string name = fileName(path);
    if (name[0] != 'x') continue;
    SCOPED_TRACE(name);
    ++broken;
    const auto it = expected.find(name);
    ASSERT_NE(it, expected.end());
    try {
      readPngFile(path);
      ADD_FAILURE() << "read without error";
    } catch (const Error& e) {
      EXPECT_EQ(std::type_index(typeid(e)), it->second) << e.what();
    }
  }
  EXPECT_EQ(broken, 14);
}

// Which pixels libpng makes fully transparent from the file's tRNS chunk,
// row 0 first; empty when libpng fails. The key is compared at the file's
// own bit depth, before any reduction.
std::vector<bool> libpngKeyedPixels(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<bool> keyed;
  std::vector<std::uint8_t> rgba;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return {};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const auto width = static_cast<std::size_t>(png_get_image_width(png, info));
  const auto height = static_cast<std::size_t>(png_get_image_height(png, info));
  png_set_expand(png);  // the key becomes an alpha channel
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) == width * 4) {
    rgba.assign(width * height * 4, 0);
    for (std::size_t y = 0; y < height; ++y) rows.push_back(rgba.data() + y * width * 4);
    png_read_image(png, rows.data());
    for (std::size_t i = 0; i < width * height; ++i) keyed.push_back(rgba[i * 4 + 3] == 0);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return keyed;
}

// Colour keys of every bit depth: decoded, the transparent colour is the
// colour of the pixels libpng finds transparent; written again and read back,
// the same colour is transparent and the pixels are unchanged (a grey key
// is written as a palette image, whose clear entry reads back as entry alpha:
// the pixels of the key's colour are clear). A palette's clear entry is
// entry alpha: exactly libpng's transparent pixels are clear, and stay so
// written and read back.
TEST(PngLibpngCrossCheck, ColourKeysMeanTheColourOfTheKeyedPixels) {
  using test::Bytes;
  using test::ihdrData;
  using test::pngChunk;
  test::TemporaryFolder folder;
  const auto made = [&](const char* name, const Bytes& ihdr, const Bytes& row, const Bytes& key) {
    const std::string path = folder.file(name);
    writeFileBytes(path, test::pngStream(ihdr, row, pngChunk("tRNS", key)));
    return path;
  };
  const struct {
    std::string path;
    std::optional<ColourValue> key;  // written out where no gamma chunk is involved
  } cases[] = {
      {made("grey1.png", ihdrData(4, 1, 1, 0), {0, 0x50}, {0, 1}), makeColour(255, 255, 255)},
      {made("grey2.png", ihdrData(4, 1, 2, 0), {0, 0x1B}, {0, 2}), makeColour(170, 170, 170)},
      {made("grey4.png", ihdrData(4, 1, 4, 0), {0, 0x09, 0xF9}, {0, 9}), makeColour(153, 153, 153)},
      {made("grey16.png", ihdrData(4, 1, 16, 0), {0, 0x12, 0xAB, 0x34, 0, 0x12, 0xAB, 0xFF, 0xFF},
            {0x12, 0xAB}),
       makeColour(0x12, 0x12, 0x12)},
      {made("rgb16.png", ihdrData(2, 1, 16, 2),
            {0, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x11, 0, 0x22, 0, 0x30, 0},
            {0x11, 0x11, 0x22, 0x22, 0x33, 0x33}),
       makeColour(0x11, 0x22, 0x33)},
      {made("rgb8.png", ihdrData(2, 1, 8, 2), {0, 1, 2, 3, 4, 5, 6}, {9, 4, 9, 5, 9, 6}),
       makeColour(4, 5, 6)},
      {test::testDataPath("png/pngsuite/tbbn0g04.png"), std::nullopt},
      {test::testDataPath("png/pngsuite/tbwn0g16.png"), std::nullopt},
      {test::testDataPath("png/pngsuite/tbbn2c16.png"), std::nullopt},
      {test::testDataPath("png/pngsuite/tbgn2c16.png"), std::nullopt},
      {test::testDataPath("png/pngsuite/tbrn2c08.png"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fileName(c.path));
    const std::vector<bool> keyed = libpngKeyedPixels(c.path);
    ASSERT_FALSE(keyed.empty());
    ASSERT_NE(std::ranges::count(keyed, true), 0);
    const Bitmap ours = readPngFile(c.path);
    ASSERT_TRUE(ours.transparent());
    const ColourValue key = ours.transparentColour();
    if (c.key) {
      EXPECT_EQ(key, *c.key);
    }
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      const int x = static_cast<int>(i % static_cast<std::size_t>(ours.width()));
      const int y = static_cast<int>(i / static_cast<std::size_t>(ours.width()));
      if (keyed[i]) {
        ASSERT_EQ(ours.pixel(x, y), key) << "pixel " << x << "," << y;
      }
    }
    const Bitmap again = readPngData(pngFileData(ours));
    EXPECT_EQ(test::rgbPixels(again), test::rgbPixels(ours));
    if (!isIndexed(ours.pixelFormat())) {
      EXPECT_TRUE(again.transparent());
      EXPECT_EQ(again.transparentColour(), key);
      continue;
    }
    EXPECT_FALSE(again.transparent());
    for (int y = 0; y < ours.height(); ++y)
      for (int x = 0; x < ours.width(); ++x)
        ASSERT_EQ(again.alphaAt(x, y), ours.pixel(x, y) == key ? 0 : 255)
            << "pixel " << x << "," << y;
  }
  for (const char* name : {"tbbn3p08.png", "tbwn3p08.png", "tp1n3p08.png"}) {
    SCOPED_TRACE(name);
    const std::string path = test::testDataPath(std::string("png/pngsuite/") + name);
    const std::vector<bool> keyed = libpngKeyedPixels(path);
    ASSERT_NE(std::ranges::count(keyed, true), 0);
    const Bitmap ours = readPngFile(path);
    EXPECT_FALSE(ours.transparent());
    ASSERT_EQ(ours.pixelFormat(), PixelFormat::Format8Bit);
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      const int x = static_cast<int>(i % static_cast<std::size_t>(ours.width()));
      const int y = static_cast<int>(i / static_cast<std::size_t>(ours.width()));
      ASSERT_EQ(ours.alphaAt(x, y), keyed[i] ? 0 : 255) << "pixel " << x << "," << y;
    }
    const Bitmap again = readPngData(pngFileData(ours));
    EXPECT_EQ(again.pixelFormat(), PixelFormat::Format8Bit);
    EXPECT_EQ(test::rgbaPixels(again), test::rgbaPixels(ours));
  }
}

Bitmap randomLayoutBitmap(PixelFormat format, int width, int height, std::uint32_t seed) {
  const auto noise = test::randomBytes(static_cast<std::size_t>(width * height) * 3, seed);
  const int bits = bitsPerPixelOf(format);
  std::vector<std::uint32_t> pixels;
  Palette palette;
  if (isIndexed(format))
    for (int i = 0; i < (1 << bits) - 1; ++i)  // one entry short of full
      palette.push_back({static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 3 + 1),
                         static_cast<std::uint8_t>(255 - i)});
  for (int i = 0; i < width * height; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 3;
    if (isIndexed(format))
      pixels.push_back(static_cast<std::uint32_t>(noise[at] % palette.size()));
    else
      pixels.push_back(makeColour(noise[at], noise[at + 1], noise[at + 2]));
  }
  const PixelFormat made = format == PixelFormat::FormatDevice ? PixelFormat::Format32Bit : format;
  Bitmap bitmap = test::makeBitmap(made, width, height, pixels, palette);
  bitmap.setPixelFormat(format);
  return bitmap;
}

TEST(PngLibpngCrossCheck, LibpngReadsEveryFileTheEncoderWrites) {
  test::TemporaryFolder folder;
  const PixelFormat formats[] = {PixelFormat::Format1Bit,  PixelFormat::Format4Bit,
                                 PixelFormat::Format8Bit,  PixelFormat::Format15Bit,
                                 PixelFormat::Format16Bit, PixelFormat::Format24Bit,
                                 PixelFormat::Format32Bit, PixelFormat::FormatDevice};
  for (PixelFormat format : formats) {
    // 2100 x 700 is deflated in pieces for the layouts of 24 bits and more.
    for (const auto& [width, height] :
         {std::pair{1, 1}, std::pair{13, 9}, std::pair{700, 120}, std::pair{2100, 700}}) {
      for (bool transparent : {false, true}) {
        if (transparent && width > 1000) continue;  // the pieces do not touch tRNS
        SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " " + std::to_string(width) +
                     (transparent ? " transparent" : ""));
        Bitmap bitmap =
            randomLayoutBitmap(format, width, height, static_cast<std::uint32_t>(width + height));
        bitmap.setTransparent(transparent);
        const std::string path = folder.file("out.png");
        writePngFile(bitmap, path);
        const LibpngImage decoded = libpngRead(path);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        EXPECT_EQ(decoded.rgb, test::rgbPixels(bitmap));
      }
    }
  }
}

// What libpng finds in a file besides the pixels, and what it had to say.
struct LibpngBlocks {
  bool ok = false;
  std::string profileName;
  std::vector<std::uint8_t> profile;
  std::vector<std::uint8_t> exif;
  std::string xmp;
  std::vector<std::string> warnings;
  std::vector<std::uint8_t> rgb;
};

void collectWarning(png_structp png, png_const_charp message) {
  static_cast<LibpngBlocks*>(png_get_error_ptr(png))->warnings.emplace_back(message);
}

void libpngBlocks(std::FILE* file, LibpngBlocks& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &out, nullptr, collectWarning);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    out.ok = false;
    return;
  }
  png_init_io(png, file);
  // Palettes and 16-bit samples as 8-bit RGB; blocks after the image data
  // land in the same info.
  png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16, nullptr);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileLength = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) != 0) {
    out.profileName = name;
    out.profile.assign(profile, profile + profileLength);
  }
  png_bytep exif = nullptr;
  png_uint_32 exifLength = 0;
  if (png_get_eXIf_1(png, info, &exifLength, &exif) != 0) out.exif.assign(exif, exif + exifLength);
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i) {
    if (std::string(texts[i].key) == "XML:com.adobe.xmp") {
      out.xmp.assign(texts[i].text, texts[i].itxt_length);
    }
  }
  const png_bytepp rows = png_get_rows(png, info);
  const std::size_t width = png_get_image_width(png, info);
  const std::size_t channels = png_get_channels(png, info);
  for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y)
    for (std::size_t x = 0; x < width; ++x)
      out.rgb.insert(out.rgb.end(), rows[y] + x * channels, rows[y] + x * channels + 3);
  png_destroy_read_struct(&png, &info, nullptr);
  out.ok = channels >= 3;
}

LibpngBlocks libpngBlocks(const std::string& path) {
  LibpngBlocks blocks;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return blocks;
  libpngBlocks(file, blocks);
  std::fclose(file);
  return blocks;
}

const std::vector<std::uint8_t> kExifBlock = test::minimalExif();
const std::string kXmpPacket = test::smallXmp();

TEST(PngLibpngCrossCheck, LibpngReadsTheProfileExifAndXmpWeWrite) {
  test::TemporaryFolder folder;
  const SharedMetadata metadata = shareMetadata({test::adobeRgbProfile(), kExifBlock, kXmpPacket});
  for (const PixelFormat format : {PixelFormat::Format24Bit, PixelFormat::Format8Bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    Bitmap bitmap = randomLayoutBitmap(format, 13, 7, 5);
    bitmap.setMetadata(metadata);
    const std::string path = folder.file("tagged.png");
    writePngFile(bitmap, path);
    const LibpngBlocks read = libpngBlocks(path);
    ASSERT_TRUE(read.ok);
    // libpng checks the profile's header and size against its colour type.
    EXPECT_EQ(read.warnings, std::vector<std::string>{});
    EXPECT_EQ(read.profileName, "Compatible with Adobe RGB (1998)");
    EXPECT_EQ(read.profile, metadata->iccProfile);
    EXPECT_EQ(read.exif, kExifBlock);
    EXPECT_EQ(read.xmp, kXmpPacket);
    EXPECT_EQ(read.rgb, test::rgbPixels(bitmap));
  }
}

// Writes 8-bit RGB rows with libpng: an iCCP profile, gAMA and compressed
// XMP before the image data, the EXIF block after it, as the second edition
// of the standard allowed.
bool writeTaggedWithLibpng(std::FILE* file, const std::vector<std::uint8_t>& rgb, int width,
                           int height, const std::vector<std::uint8_t>& profile) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_infop endInfo = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_info_struct(png, &endInfo);
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_iCCP(png, info, "Adobe RGB", PNG_COMPRESSION_TYPE_BASE, profile.data(),
               static_cast<png_uint_32>(profile.size()));
  png_set_gAMA_fixed(png, info, 100000);
  png_text text{};
  text.compression = PNG_ITXT_COMPRESSION_zTXt;
  text.key = const_cast<png_charp>("XML:com.adobe.xmp");
  text.text = const_cast<png_charp>(kXmpPacket.c_str());
  text.itxt_length = kXmpPacket.size();
  png_set_text(png, info, &text, 1);
  png_set_eXIf_1(png, endInfo, static_cast<png_uint_32>(kExifBlock.size()),
                 const_cast<png_bytep>(kExifBlock.data()));
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb.data() + static_cast<std::size_t>(y * width) * 3);
  png_write_end(png, endInfo);
  png_destroy_info_struct(png, &endInfo);
  png_destroy_write_struct(&png, &info);
  return true;
}

TEST(PngLibpngCrossCheck, OurReaderTakesTheBlocksLibpngWrites) {
  test::TemporaryFolder folder;
  const std::string path = folder.file("libpng.png");
  const std::vector<std::uint8_t> profile = test::adobeRgbProfile();
  const int width = 5;
  const int height = 3;
  const auto rgb = test::randomBytes(static_cast<std::size_t>(width * height) * 3, 9);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const bool written = writeTaggedWithLibpng(file, rgb, width, height, profile);
  std::fclose(file);
  ASSERT_TRUE(written);
  const auto chunks = test::parseChunks(readFileBytes(path));
  ASSERT_GE(chunks.size(), 2u);
  ASSERT_EQ(chunks[chunks.size() - 2].type, "eXIf");

  const Bitmap ours = readPngFile(path);
  ASSERT_NE(ours.metadata(), nullptr);
  EXPECT_EQ(*ours.metadata(), (ImageMetadata{profile, kExifBlock, kXmpPacket}));
  // The profile describes the pixels: the gAMA chunk beside it is not applied.
  EXPECT_EQ(test::rgbPixels(ours), rgb);
}

TEST(PngLibpngCrossCheck, BlocksOfStoredFilesAreTheOnesLibpngReads) {
  for (const char* file : {"png/pngsuite/exif2c08.png", "png/metadata/adobe_exif_xmp.png"}) {
    SCOPED_TRACE(file);
    const std::string path = test::testDataPath(file);
    const LibpngBlocks expected = libpngBlocks(path);
    ASSERT_TRUE(expected.ok);
    ASSERT_FALSE(expected.exif.empty());
    const Bitmap ours = readPngFile(path);
    ASSERT_NE(ours.metadata(), nullptr);
    EXPECT_EQ(*ours.metadata(), (ImageMetadata{expected.profile, expected.exif, expected.xmp}));
    EXPECT_EQ(test::rgbPixels(ours), expected.rgb);
  }
}

}  // namespace
}  // namespace pixmend
