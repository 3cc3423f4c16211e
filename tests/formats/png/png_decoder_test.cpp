// Decoding: pixel conversions, filters, interlacing, gamma, transparency,
// the image data spread over chunks, and the refusals of damaged headers.
#include "formats/png/png_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "core/error.h"
#include "core/file_io.h"
#include "formats/png/png_errors.h"
#include "formats/png/png_object.h"
#include "formats/png/png_test_streams.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::Bytes;
using test::concat;
using test::ihdrData;
using test::pngChunk;
using test::pngSignature;
using test::pngStream;

void readInto(TPNGObject& png, const Bytes& bytes) {
  PngMemoryInputStream stream(bytes);
  png.readFromStream(stream);
}

// The palette indices of an indexed bitmap, rows top to bottom.
std::vector<int> indices(const Bitmap& bitmap) {
  std::vector<int> out;
  const int bits = bitmap.bitsPerPixel();
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) {
      const int bit = x * bits;
      out.push_back(bitmap.row(y)[bit / 8] >> (8 - bits - bit % 8) & ((1 << bits) - 1));
    }
  return out;
}

TEST(PngDecoder, RgbPixelIsStoredBlueGreenRed) {
  const Bitmap bitmap = readPngData(pngStream(ihdrData(1, 1, 8, 2), {0, 10, 20, 30}));
  ASSERT_EQ(bitmap.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ((Bytes{bitmap.row(0)[0], bitmap.row(0)[1], bitmap.row(0)[2]}), (Bytes{30, 20, 10}));
  EXPECT_FALSE(bitmap.transparent());
}

struct IndexedCase {
  const char* name;
  int bitDepth;
  int colourType;
  int width;
  Bytes row;  // with its filter byte
  PixelFormat format;
  std::vector<int> indices;
};

TEST(PngDecoder, GreyAndPaletteSamplesBecomeIndices) {
  const Bytes plte = pngChunk("PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const IndexedCase cases[] = {
      {"grey 2 bits 0xFF: white", 2, 0, 4, {0, 0xFF}, PixelFormat::Format4Bit, {15, 15, 15, 15}},
      {"grey 2 bits 0x1B: bits repeated",
       2,
       0,
       4,
       {0, 0x1B},
       PixelFormat::Format4Bit,
       {0, 5, 10, 15}},
      {"palette 2 bits: index kept", 2, 3, 3, {0, 0x1B}, PixelFormat::Format4Bit, {0, 1, 2}},
      {"grey 16 bits 0x8001: high byte",
       16,
       0,
       2,
       {0, 0x80, 0x01, 0x12, 0xFF},
       PixelFormat::Format8Bit,
       {0x80, 0x12}},
      {"grey 1 bit",
       1,
       0,
       10,
       {0, 0xA5, 0xC0},
       PixelFormat::Format1Bit,
       {1, 0, 1, 0, 0, 1, 0, 1, 1, 1}},
      {"grey 4 bits", 4, 0, 3, {0, 0x1F, 0x80}, PixelFormat::Format4Bit, {1, 15, 8}},
      {"palette 8 bits", 8, 3, 3, {0, 3, 0, 2}, PixelFormat::Format8Bit, {3, 0, 2}},
      // Grey with alpha that is opaque everywhere: the levels become indices.
      {"grey alpha 8 bits", 8, 4, 2, {0, 7, 255, 9, 255}, PixelFormat::Format8Bit, {7, 9}},
      {"grey alpha 16 bits",
       16,
       4,
       1,
       {0, 0xAB, 0xCD, 0xFF, 0x01},
       PixelFormat::Format8Bit,
       {0xAB}},
  };
  for (const IndexedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes chunks = c.colourType == 3 ? plte : Bytes{};
    const Bitmap bitmap = readPngData(pngStream(
        ihdrData(static_cast<std::uint32_t>(c.width), 1, c.bitDepth, c.colourType), c.row, chunks));
    EXPECT_EQ(bitmap.pixelFormat(), c.format);
    EXPECT_EQ(indices(bitmap), c.indices);
  }
}

TEST(PngDecoder, IndexedImagesKeepTheirOwnPalette) {
  // A palette of three odd colours: the Bitmap has exactly these entries.
  const Bytes plte = pngChunk("PLTE", {200, 100, 50, 1, 2, 3, 77, 88, 99});
  const Bitmap palette = readPngData(pngStream(ihdrData(3, 1, 8, 3), {0, 2, 1, 0}, plte));
  EXPECT_EQ(palette.palette(), (Palette{{200, 100, 50}, {1, 2, 3}, {77, 88, 99}}));
  EXPECT_EQ(indices(palette), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(palette.pixel(0, 0), makeColour(77, 88, 99));

  // Grey images get the grey ramp of their depth.
  const Bitmap grey8 = readPngData(pngStream(ihdrData(2, 1, 8, 0), {0, 37, 200}));
  ASSERT_EQ(grey8.palette().size(), 256u);
  EXPECT_EQ(grey8.palette()[37], (PaletteEntry{37, 37, 37}));
  EXPECT_EQ(grey8.pixel(1, 0), makeColour(200, 200, 200));
  const Bitmap grey4 = readPngData(pngStream(ihdrData(2, 1, 4, 0), {0, 0x3C}));
  ASSERT_EQ(grey4.palette().size(), 16u);
  EXPECT_EQ(grey4.pixel(0, 0), makeColour(51, 51, 51));
  EXPECT_EQ(grey4.pixel(1, 0), makeColour(204, 204, 204));
  const Bitmap grey1 = readPngData(pngStream(ihdrData(2, 1, 1, 0), {0, 0x40}));
  EXPECT_EQ(grey1.palette(), (Palette{{0, 0, 0}, {255, 255, 255}}));
}

// Alpha is kept as it stands in the file (the high byte of a 16-bit alpha),
// straight and never gamma-mapped; colour is read as for opaque pixels, even
// where alpha is 0.
TEST(PngDecoder, AlphaIsKept) {
  const struct {
    const char* name;
    Bytes ihdr;
    Bytes chunks;
    Bytes raw;
    std::vector<std::uint8_t> rgba;
  } cases[] = {
      {"rgba 8: clear, half, opaque",
       ihdrData(3, 1, 8, 6),
       {},
       {0, 10, 20, 30, 0, 40, 50, 60, 128, 7, 8, 9, 255},
       {10, 20, 30, 0, 40, 50, 60, 128, 7, 8, 9, 255}},
      {"rgba 16", ihdrData(1, 1, 16, 6), {}, {0, 1, 2, 3, 4, 5, 6, 0x7F, 0xEE}, {1, 3, 5, 0x7F}},
      {"grey alpha 8",
       ihdrData(3, 1, 8, 4),
       {},
       {0, 100, 0, 0, 64, 100, 200},
       {100, 100, 100, 0, 0, 0, 0, 64, 100, 100, 100, 200}},
      {"grey alpha 16",
       ihdrData(1, 1, 16, 4),
       {},
       {0, 0x12, 0xFF, 0x80, 0x01},
       {0x12, 0x12, 0x12, 0x80}},
      // gAMA 100000 maps level 64 to 136 (64/255 to the power 1/2.2); alpha stays 64.
      {"rgba 8 with gamma",
       ihdrData(1, 1, 8, 6),
       pngChunk("gAMA", {0, 1, 0x86, 0xA0}),
       {0, 64, 64, 64, 64},
       {136, 136, 136, 64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap bitmap = readPngData(pngStream(c.ihdr, c.raw, c.chunks));
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format32BitAlpha);
    EXPECT_FALSE(bitmap.transparent());
    EXPECT_EQ(test::rgbaPixels(bitmap), c.rgba);
  }
  // An opaque alpha channel is read as the opaque picture it shows.
  const Bitmap opaque =
      readPngData(pngStream(ihdrData(2, 1, 8, 6), {0, 10, 20, 30, 255, 40, 50, 60, 255}));
  EXPECT_EQ(opaque.pixelFormat(), PixelFormat::Format24Bit);
  EXPECT_EQ(test::rgbPixels(opaque), (Bytes{10, 20, 30, 40, 50, 60}));

  // The plane keeps the alpha as read.
  TPNGObject png;
  readInto(png, pngStream(ihdrData(2, 1, 8, 6), {0, 10, 20, 30, 0, 40, 50, 60, 128}));
  const PngDecodedImage& image = png.header()->decodedImage;
  ASSERT_EQ(image.alphaPlaneSize, 2u);
  EXPECT_EQ(image.alphaPlane[0], 0);
  EXPECT_EQ(image.alphaPlane[1], 128);

  // Palette alpha, partial or a single clear entry, goes to the entries; the
  // picture stays indexed with its colours.
  const Bytes plte = pngChunk("PLTE", {10, 20, 30, 40, 50, 60});
  const Bitmap faded =
      readPngData(pngStream(ihdrData(1, 1, 8, 3), {0, 0}, concat({plte, pngChunk("tRNS", {128})})));
  EXPECT_EQ(faded.pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_EQ(faded.palette(), (Palette{{10, 20, 30, 128}, {40, 50, 60, 255}}));
  const Bitmap keyed = readPngData(
      pngStream(ihdrData(1, 1, 8, 3), {0, 0}, concat({plte, pngChunk("tRNS", {0, 255})})));
  EXPECT_EQ(keyed.palette(), (Palette{{10, 20, 30, 0}, {40, 50, 60, 255}}));
  EXPECT_EQ(keyed.alphaAt(0, 0), 0);
  EXPECT_FALSE(keyed.transparent());
}

// Filters one row with a filter type, as an encoder would.
Bytes filterRow(int type, const Bytes& row, const Bytes& above, std::size_t stride) {
  Bytes out = {static_cast<std::uint8_t>(type)};
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int a = i >= stride ? row[i - stride] : 0;
    const int b = above[i];
    const int c = i >= stride ? above[i - stride] : 0;
    int predictor = 0;
    switch (type) {
      case 1:
        predictor = a;
        break;
      case 2:
        predictor = b;
        break;
      case 3:
        predictor = (a + b) / 2;
        break;
      case 4: {
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        break;
      }
      default:
        break;
    }
    out.push_back(static_cast<std::uint8_t>(row[i] - predictor));
  }
  return out;
}

TEST(PngDecoder, EveryFilterOnRandomRowsAtEveryPixelStride) {
  // Colour type, bit depth and the pixel stride the filters look back by.
  const struct {
    int colourType, bitDepth;
    std::size_t stride, bytesPerPixel;
  } layouts[] = {{0, 8, 1, 1},  {0, 16, 2, 2}, {2, 8, 3, 3}, {6, 8, 4, 4},
                 {2, 16, 6, 6}, {6, 16, 8, 8}, {4, 8, 2, 2}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.colourType * 100 + layout.bitDepth);
    const int width = 7;
    const int height = 6;
    const std::size_t rowBytes = layout.bytesPerPixel * width;
    const Bytes pixels =
        test::randomBytes(rowBytes * height, static_cast<std::uint32_t>(layout.stride));
    Bytes raw;
    Bytes above(rowBytes, 0);
    for (int y = 0; y < height; ++y) {
      const Bytes row(pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                      pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
      const Bytes filtered = filterRow(y % 5, row, above, layout.stride);
      raw.insert(raw.end(), filtered.begin(), filtered.end());
      above = row;
    }
    const Bytes plain = [&] {
      Bytes p;
      for (int y = 0; y < height; ++y) {
        p.push_back(0);
        p.insert(p.end(), pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                 pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
      }
      return p;
    }();
    const auto header = ihdrData(width, height, layout.bitDepth, layout.colourType);
    EXPECT_EQ(test::rgbPixels(readPngData(pngStream(header, raw))),
              test::rgbPixels(readPngData(pngStream(header, plain))));
  }
}

TEST(PngDecoder, UnknownFilterTypeLeavesTheBytes) {
  const Bitmap bitmap = readPngData(pngStream(ihdrData(2, 1, 8, 0), {9, 5, 6}));
  EXPECT_EQ(indices(bitmap), (std::vector<int>{5, 6}));
}

// Raw Adam7 data for a grey 8-bit image whose pixel (x, y) is v(x, y), every
// row filtered with `filter` (Up, Average and Paeth see a zero row first).
Bytes adam7Grey(int width, int height, int filter, int (*v)(int, int)) {
  static const int start[7][2] = {{0, 0}, {0, 4}, {4, 0}, {0, 2}, {2, 0}, {0, 1}, {1, 0}};
  static const int step[7][2] = {{8, 8}, {8, 8}, {8, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 1}};
  Bytes raw;
  for (int pass = 0; pass < 7; ++pass) {
    Bytes above;
    for (int y = start[pass][0]; y < height; y += step[pass][0]) {
      Bytes row;
      for (int x = start[pass][1]; x < width; x += step[pass][1])
        row.push_back(static_cast<std::uint8_t>(v(x, y)));
      if (row.empty()) break;
      if (above.empty()) above.assign(row.size(), 0);
      const Bytes filtered = filterRow(filter, row, above, 1);
      raw.insert(raw.end(), filtered.begin(), filtered.end());
      above = row;
    }
  }
  return raw;
}

TEST(PngDecoder, Adam7PassesIncludingEmptyOnes) {
  auto value = [](int x, int y) { return (3 * x + 40 * y + 1) % 256; };
  for (int width : {1, 2, 5, 9}) {
    for (int filter : {0, 2, 3, 4}) {
      SCOPED_TRACE(width * 10 + filter);
      const int height = 7;
      const Bitmap bitmap =
          readPngData(pngStream(ihdrData(static_cast<std::uint32_t>(width), height, 8, 0, 1),
                                adam7Grey(width, height, filter, value)));
      std::vector<int> expected;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) expected.push_back(value(x, y));
      EXPECT_EQ(indices(bitmap), expected);
    }
  }
}

TEST(PngDecoder, ImageDataSplitIntoOneByteChunksDecodesTheSame) {
  Bytes raw;
  for (int y = 0; y < 20; ++y) {
    raw.push_back(static_cast<std::uint8_t>(y % 5));
    const Bytes row = test::randomBytes(3 * 17, static_cast<std::uint32_t>(y));
    raw.insert(raw.end(), row.begin(), row.end());
  }
  const auto header = ihdrData(17, 20, 8, 2);
  const Bitmap whole = readPngData(pngStream(header, raw));
  for (std::size_t piece : {1u, 2u, 7u, 100u}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(test::rgbPixels(readPngData(test::pngStreamSplit(header, raw, piece))),
              test::rgbPixels(whole));
  }
  // A wrong CRC in any one of the small chunks fails the read.
  Bytes split = test::pngStreamSplit(header, raw, 1);
  const std::size_t thirdIdatCrc = 8 + 25 + 2 * 13 + 9;
  split[thirdIdatCrc] ^= 1;
  EXPECT_THROW(readPngData(split), EPngInvalidCRC);
  // Empty IDAT chunks in between are passed over.
  const Bytes compressed = test::zlibCompress(raw);
  const Bytes withEmpty = concat(
      {pngSignature(), pngChunk("IHDR", header), pngChunk("IDAT", {}),
       pngChunk("IDAT", Bytes(compressed.begin(), compressed.begin() + 10)), pngChunk("IDAT", {}),
       pngChunk("IDAT", Bytes(compressed.begin() + 10, compressed.end())), pngChunk("IEND", {})});
  EXPECT_EQ(test::rgbPixels(readPngData(withEmpty)), test::rgbPixels(whole));
}

TEST(PngDecoder, ImageDataThatRunsOutOrEndsEarly) {
  const Bytes plte = pngChunk("PLTE", {0, 0, 0, 255, 255, 255});
  const Bytes raw = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0};  // two rows of 4 pixels
  const Bytes compressed = test::zlibCompress(raw);
  const Bytes head = concat({pngSignature(), pngChunk("IHDR", ihdrData(4, 2, 8, 3)), plte});
  // The data continues past the last IDAT chunk into IEND.
  const Bytes cut(compressed.begin(), compressed.begin() + 6);
  EXPECT_THROW(readPngData(concat({head, pngChunk("IDAT", cut), pngChunk("IEND", {})})),
               EPNGMissingMultipleIDAT);
  // The file ends inside the image data: the CRC read that follows fails.
  const Bytes whole = concat({head, pngChunk("IDAT", compressed), pngChunk("IEND", {})});
  EXPECT_THROW(readPngData(Bytes(whole.begin(),
                                 whole.begin() + static_cast<std::ptrdiff_t>(head.size() + 12))),
               EPngInvalidCRC);
  // The zlib stream ends while rows remain, with bytes left in the chunk.
  Bytes shortData = test::zlibCompress(Bytes(raw.begin(), raw.begin() + 5));
  shortData.insert(shortData.end(), {1, 2, 3, 4});
  try {
    readPngData(concat({head, pngChunk("IDAT", shortData), pngChunk("IEND", {})}));
    ADD_FAILURE() << "no error";
  } catch (const EPNGZLIBError& e) {
    EXPECT_NE(std::string(e.what()).find("stream end (1)"), std::string::npos);
  }
  // A stream that asks for a preset dictionary.
  const Bytes wantsDictionary = {0x78, 0xBB, 0, 0, 0, 1, 0x63, 0, 0};
  EXPECT_THROW(readPngData(concat({head, pngChunk("IDAT", wantsDictionary), pngChunk("IEND", {})})),
               EPNGZLIBError);
  // Damaged deflate data.
  try {
    readPngData(
        concat({head, pngChunk("IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF}), pngChunk("IEND", {})}));
    ADD_FAILURE() << "no error";
  } catch (const EPNGZLIBError& e) {
    EXPECT_NE(std::string(e.what()).find("data error (-3)"), std::string::npos);
  }
}

TEST(PngDecoder, TrailingBytesOfTheZlibStreamInALaterBufferStillCountForTheCrc) {
  // A chunk far larger than the input buffer whose last rows are complete
  // before the end of the compressed stream is reached.
  const int width = 4000;
  const int height = 60;
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const Bytes row = test::randomBytes(3 * width, static_cast<std::uint32_t>(y + 100));
    raw.insert(raw.end(), row.begin(), row.end());
  }
  Bytes compressed = test::zlibCompress(raw);
  compressed.insert(compressed.end(), 70000, 0);  // padding after the stream, same chunk
  const Bytes file = concat({pngSignature(), pngChunk("IHDR", ihdrData(width, height, 8, 2)),
                             pngChunk("IDAT", compressed), pngChunk("IEND", {})});
  EXPECT_EQ(readPngData(file).width(), width);
}

TEST(PngDecoder, HeaderChecks) {
  const Bytes row = {0, 0};
  auto read = [&](const Bytes& ihdr) { return readPngData(pngStream(ihdr, row)); };
  EXPECT_THROW(read(Bytes(12, 1)), EPngInvalidIHDR);
  EXPECT_THROW(read(ihdrData(65536, 1, 8, 0)), EPNGSizeExceeds);
  EXPECT_THROW(read(ihdrData(1, 0x80000000u, 8, 0)), EPNGSizeExceeds);
  EXPECT_THROW(read(ihdrData(1, 1, 8, 0, 0, 1)), EPNGUnknownCompression);
  EXPECT_THROW(read(ihdrData(1, 1, 8, 0, 2)), EPNGUnknownInterlace);
  // Pairs with no pixel conversion, and an empty picture, are refused.
  const struct {
    int bitDepth, colourType;
  } invalid[] = {{4, 2}, {1, 4}, {2, 6}, {3, 0}, {0, 3}, {32, 2}, {8, 1}, {8, 5}, {8, 7}, {8, 9}};
  for (const auto& pair : invalid) {
    SCOPED_TRACE(pair.bitDepth * 100 + pair.colourType);
    EXPECT_THROW(read(ihdrData(1, 1, pair.bitDepth, pair.colourType)), EPngInvalidIHDR);
  }
  EXPECT_THROW(read(ihdrData(0, 1, 8, 0)), EPngInvalidIHDR);
  EXPECT_THROW(read(ihdrData(1, 0, 8, 0)), EPngInvalidIHDR);
  // A palette image at 16 bits is read (index from the high byte).
  EXPECT_EQ(indices(readPngData(
                pngStream(ihdrData(1, 1, 16, 3), {0, 1, 9}, pngChunk("PLTE", {0, 0, 0, 9, 9, 9})))),
            std::vector<int>{1});
}

TEST(PngDecoder, PictureTooLargeForMemoryIsAnError) {
  // 65535 x 65535 at 24 bits is far beyond any pixel block we take.
  EXPECT_THROW(readPngData(pngStream(ihdrData(65535, 65535, 8, 2), {0})), OutOfMemoryError);
  EXPECT_THROW(readPngData(pngStream(ihdrData(65535, 65535, 8, 4), {0})), OutOfMemoryError);
}

TEST(PngDecoder, PaletteChecks) {
  const auto header = ihdrData(2, 1, 8, 3);
  const Bytes row = {0, 0, 1};
  EXPECT_THROW(readPngData(pngStream(header, row, pngChunk("PLTE", {1, 2, 3, 4}))),
               EPNGInvalidPalette);
  EXPECT_THROW(readPngData(pngStream(header, row, pngChunk("PLTE", Bytes(3 * 257, 1)))),
               EPNGInvalidPalette);
  // A palette image without a palette is refused rather than shown black.
  EXPECT_THROW(readPngData(pngStream(header, row)), EPNGInvalidPalette);
  // tRNS longer than the palette, or longer than 256 bytes.
  const Bytes plte = pngChunk("PLTE", {1, 2, 3, 4, 5, 6});
  EXPECT_THROW(readPngData(pngStream(header, row, concat({plte, pngChunk("tRNS", {255, 255, 0})}))),
               EPNGInvalidPalette);
  EXPECT_THROW(
      readPngData(pngStream(ihdrData(1, 1, 8, 2), {0, 1, 2, 3}, pngChunk("tRNS", Bytes(257, 0)))),
      EPNGInvalidPalette);
  // tRNS before PLTE describes entries not yet there.
  EXPECT_THROW(readPngData(pngStream(header, row, concat({pngChunk("tRNS", {0}), plte}))),
               EPNGInvalidPalette);
}

struct TransparencyCase {
  const char* name;
  Bytes ihdr;
  Bytes chunks;
  Bytes raw;
  bool transparent;
  ColourValue key;
  bool singleKey;
  std::vector<int> entryAlpha;  // a palette image's entries' alpha
};

TEST(PngDecoder, TransparencyChunk) {
  const Bytes plte = pngChunk("PLTE", {10, 11, 12, 20, 21, 22, 30, 31, 32});
  const TransparencyCase cases[] = {
      // A palette's single clear entry is entry alpha, not a transparent colour.
      {"palette 255 0 255: entry 1 clear",
       ihdrData(1, 1, 8, 3),
       concat({plte, pngChunk("tRNS", {255, 0, 255})}),
       {0, 0},
       false,
       0,
       true,
       {255, 0, 255}},
      {"palette 0 0: alpha",
       ihdrData(1, 1, 8, 3),
       concat({plte, pngChunk("tRNS", {0, 0})}),
       {0, 0},
       false,
       0,
       false,
       {0, 0, 255}},
      {"palette one partial entry: alpha",
       ihdrData(1, 1, 8, 3),
       concat({plte, pngChunk("tRNS", {255, 128})}),
       {0, 0},
       false,
       0,
       false,
       {255, 128, 255}},
      {"palette all opaque: no key",
       ihdrData(1, 1, 8, 3),
       concat({plte, pngChunk("tRNS", {255})}),
       {0, 0},
       false,
       0,
       false,
       {255, 255, 255}},
      {"grey: low byte",
       ihdrData(1, 1, 8, 0),
       pngChunk("tRNS", {0x12, 0x34}),
       {0, 0},
       true,
       makeColour(0x34, 0x34, 0x34),
       true,
       {}},
      {"rgb: low bytes",
       ihdrData(1, 1, 8, 2),
       pngChunk("tRNS", {9, 1, 9, 2, 9, 3}),
       {0, 0, 0, 0},
       true,
       makeColour(1, 2, 3),
       true,
       {}},
      {"rgba: no key",
       ihdrData(1, 1, 8, 6),
       pngChunk("tRNS", {0, 1, 0, 2, 0, 3}),
       {0, 0, 0, 0, 0},
       false,
       0,
       false,
       {}},
  };
  for (const TransparencyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGObject png;
    readInto(png, pngStream(c.ihdr, c.raw, c.chunks));
    EXPECT_EQ(png.findChunk<TChunktRNS>()->singleKey, c.singleKey);
    const Bitmap bitmap = png.toBitmap();
    EXPECT_EQ(bitmap.transparent(), c.transparent);
    if (c.transparent) {
      EXPECT_FALSE(bitmap.transparentColourIsAutomatic());
      EXPECT_EQ(bitmap.transparentColour(), c.key);
    }
    std::vector<int> entryAlpha;
    if (isIndexed(bitmap.pixelFormat()) && c.ihdr[9] == 3)
      for (const PaletteEntry& e : bitmap.palette()) entryAlpha.push_back(e.alpha);
    EXPECT_EQ(entryAlpha, c.entryAlpha);
  }
}

// The gamma rule written out independently: level^(1 / (v / 100000 * 2.2)).
int gammaLevel(int i, double value) {
  return static_cast<int>(
      std::nearbyint(std::pow(i / 255.0, 1.0 / (value / 100000.0 * 2.2)) * 255.0));
}

TEST(PngDecoder, GammaChunkMapsPaletteAndRgbButNotGreySamples) {
  const Bytes gama = pngChunk("gAMA", {0, 0, 0xB1, 0x8F});  // 45455
  TPNGObject png;
  readInto(png, pngStream(ihdrData(1, 1, 8, 2), {0, 10, 128, 250}, gama));
  for (int i = 0; i < 256; i += 51) EXPECT_NEAR(png.gammaMap[static_cast<std::size_t>(i)], i, 1);
  EXPECT_EQ(png.toBitmap().pixel(0, 0),
            makeColour(png.gammaMap[10], png.gammaMap[128], png.gammaMap[250]));

  const Bytes strong = pngChunk("gAMA", {0, 1, 0x86, 0xA0});  // 100000: exponent 1 / 2.2
  TPNGObject rgb;
  readInto(rgb, pngStream(ihdrData(1, 1, 8, 2), {0, 10, 128, 250}, strong));
  EXPECT_EQ(rgb.toBitmap().pixel(0, 0),
            makeColour(static_cast<std::uint8_t>(gammaLevel(10, 100000)),
                       static_cast<std::uint8_t>(gammaLevel(128, 100000)),
                       static_cast<std::uint8_t>(gammaLevel(250, 100000))));
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t g = rgb.gammaMap[static_cast<std::size_t>(i)];
    EXPECT_EQ(g, gammaLevel(i, 100000));
    EXPECT_GE(rgb.ungammaMap[g], i);  // a later i overwrites an earlier one
    EXPECT_EQ(rgb.gammaMap[rgb.ungammaMap[g]], g);
  }
  TPNGObject palette;
  readInto(palette, pngStream(ihdrData(1, 1, 8, 3), {0, 0},
                              concat({strong, pngChunk("PLTE", {64, 0, 255})})));
  EXPECT_EQ(palette.toBitmap().palette()[0],
            (PaletteEntry{static_cast<std::uint8_t>(gammaLevel(64, 100000)), 0, 255}));
  // The grey ramp is mapped once; the samples index it unmapped.
  TPNGObject grey;
  readInto(grey, pngStream(ihdrData(1, 1, 8, 0), {0, 64}, strong));
  EXPECT_EQ(grey.toBitmap().pixel(0, 0),
            makeColour(grey.gammaMap[64], grey.gammaMap[64], grey.gammaMap[64]));

  // A gamma payload that is not 4 bytes acts as 1: every level below 255 goes to 0.
  TPNGObject odd;
  readInto(odd, pngStream(ihdrData(1, 1, 8, 2), {0, 10, 254, 255}, pngChunk("gAMA", {1, 2, 3})));
  EXPECT_EQ(odd.findChunk<TChunkgAMA>()->value(), 1u);
  EXPECT_EQ(odd.toBitmap().pixel(0, 0), makeColour(0, 0, 255));
  // Zero leaves the maps alone.
  TPNGObject zero;
  readInto(zero, pngStream(ihdrData(1, 1, 8, 2), {0, 10, 20, 30}, pngChunk("gAMA", {0, 0, 0, 0})));
  EXPECT_EQ(zero.toBitmap().pixel(0, 0), makeColour(10, 20, 30));
}

TEST(PngDecoder, ReadPngFileAndMissingFile) {
  test::TemporaryFolder folder;
  const Bytes file = pngStream(ihdrData(2, 1, 8, 0), {0, 1, 2});
  const std::string path = folder.file("a.png");
  writeFileBytes(path, file);
  EXPECT_EQ(indices(readPngFile(path)), (std::vector<int>{1, 2}));
  EXPECT_THROW(readPngFile(folder.file("none.png")), Error);
}

}  // namespace
}  // namespace pixmend
