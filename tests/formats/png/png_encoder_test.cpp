// Encoding: the chunks written for each layout, the Sub filter, the IDAT
// framing, transparency, and write-then-read round trips.
#include "formats/png/png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>

#include "core/alpha.h"
#include "core/error.h"
#include "core/thread_pool.h"
#include "formats/bmp/bmp_reader.h"
#include "formats/png/png_decoder.h"
#include "formats/png/png_errors.h"
#include "formats/png/png_object.h"
#include "formats/png/png_test_streams.h"
#include "support/colour_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::Bytes;
using test::makeBitmap;
using test::parseChunks;
using test::ParsedChunk;

// Keeps file order, so comparing the result with a list checks the order and the number of chunks
// as well as which types occur.
std::vector<std::string> typesOf(const std::vector<ParsedChunk>& chunks) {
  std::vector<std::string> types;
  for (const auto& c : chunks) types.push_back(c.type);
  return types;
}

// One zlib stream may be cut between IDAT chunks at any byte, so the pieces are joined in file
// order before inflating. The result is the filtered rows, each led by its filter type byte.
Bytes imageData(const std::vector<ParsedChunk>& chunks) {
  Bytes compressed;
  for (const auto& c : chunks)
    if (c.type == "IDAT") compressed.insert(compressed.end(), c.data.begin(), c.data.end());
  return test::zlibInflate(compressed);
}

// Returns the first match, or null if there is none. The pointer refers into the given vector, so
// it can be used only while that vector lives; a call on a temporary must be read within the same
// expression.
const ParsedChunk* find(const std::vector<ParsedChunk>& chunks, const std::string& type) {
  for (const auto& c : chunks)
    if (c.type == type) return &c;
  return nullptr;
}

// Sets aside four noise bytes per pixel: a colour takes the first three, an index only the first.
Bitmap randomBitmap(PixelFormat format, int width, int height, std::uint32_t seed) {
  const Bytes noise = test::randomBytes(static_cast<std::size_t>(width * height) * 4, seed);
  std::vector<std::uint32_t> pixels;
  Palette palette;
  const int bits = bitsPerPixelOf(format);
  if (isIndexed(format)) {
    // A full palette of 2^bits entries. The products wrap modulo 256 (entry 7 has red 259 - 256 =
    // 3), but 255 - i differs for each i, so no two entries share a colour and a wrong index shows
    // up as a wrong colour.
    for (int i = 0; i < (1 << bits); ++i)
      palette.push_back({static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i),
                         static_cast<std::uint8_t>(i * 11)});
  }
  for (int i = 0; i < width * height; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 4;
    if (isIndexed(format))
      pixels.push_back(noise[at] % (1u << bits));
    else
      pixels.push_back(makeColour(noise[at], noise[at + 1], noise[at + 2]));
  }
  // The device layout is reached in two steps: the pixels go in as 32-bit and setPixelFormat then
  // changes the layout.
  if (format == PixelFormat::FormatDevice) {
    Bitmap b = makeBitmap(PixelFormat::Format32Bit, width, height, pixels);
    b.setPixelFormat(PixelFormat::FormatDevice);
    return b;
  }
  return makeBitmap(format, width, height, pixels, palette);
}

TEST(PngEncoder, Rgb3x2HeaderAndSubFilteredRows) {
  const Bitmap bitmap =
      makeBitmap(PixelFormat::Format24Bit, 3, 2,
                 {makeColour(10, 20, 30), makeColour(11, 22, 33), makeColour(11, 22, 33),
                  makeColour(1, 2, 3), makeColour(1, 2, 3), makeColour(255, 0, 0)});
  const auto chunks = parseChunks(pngFileData(bitmap));
  EXPECT_EQ(typesOf(chunks), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  for (const auto& c : chunks) EXPECT_TRUE(c.crcOk) << c.type;
  // Width and height as four big-endian bytes each, then bit depth 8, colour type 2 (RGB), and
  // zeros for compression, filter method and no interlacing.
  EXPECT_EQ(chunks[0].data, (Bytes{0, 0, 0, 3, 0, 0, 0, 2, 8, 2, 0, 0, 0}));
  // Each row starts with filter type 1 (Sub), and each byte is stored minus the byte three places
  // before it, modulo 256. The first pixel has no left neighbour and stays as it is. The last
  // pixel of row two gives 255 - 1 = 254, 0 - 2 = 254 and 0 - 3 = 253.
  EXPECT_EQ(imageData(chunks), (Bytes{1, 10, 20, 30, 1, 2, 3, 0,   0,   0,  //
                                      1, 1,  2,  3,  0, 0, 0, 254, 254, 253}));
  // The 8-byte signature, IHDR with 13 data bytes, one IDAT and an empty IEND. Each chunk adds 12
  // bytes for its length, type and CRC, so IHDR takes 25.
  EXPECT_EQ(pngFileData(bitmap).size(), 8 + 25 + 12 + chunks[1].data.size() + 12);
}

struct LayoutCase {
  PixelFormat format;
  int colourType;
  int bitDepth;
  // Three bytes for each of the 2^bitDepth entries, so 6, 48 and 768, however few entries the
  // bitmap's own palette has.
  std::size_t plteBytes;  // 0: no PLTE
};

TEST(PngEncoder, ColourTypeAndPaletteByLayout) {
  const LayoutCase cases[] = {
      {PixelFormat::Format1Bit, 3, 1, 6},   {PixelFormat::Format4Bit, 3, 4, 48},
      {PixelFormat::Format8Bit, 3, 8, 768}, {PixelFormat::Format15Bit, 2, 8, 0},
      {PixelFormat::Format16Bit, 2, 8, 0},  {PixelFormat::Format24Bit, 2, 8, 0},
      {PixelFormat::Format32Bit, 2, 8, 0},  {PixelFormat::FormatDevice, 2, 8, 0},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    Bitmap bitmap = randomBitmap(c.format, 5, 3, 1);
    // Only the palette is replaced, so the random pixels may now hold indices past its end. For 1
    // bit the two entries fill the palette exactly.
    if (isIndexed(c.format)) bitmap.setPalette({{1, 2, 3}, {4, 5, 6}});  // fewer than 2^b entries
    const auto chunks = parseChunks(pngFileData(bitmap));
    EXPECT_EQ(chunks[0].data[8], c.bitDepth);
    EXPECT_EQ(chunks[0].data[9], c.colourType);
    const ParsedChunk* plte = find(chunks, "PLTE");
    EXPECT_EQ(plte != nullptr ? plte->data.size() : 0u, c.plteBytes);
    if (plte != nullptr) {
      EXPECT_EQ(Bytes(plte->data.begin(), plte->data.begin() + 6), (Bytes{1, 2, 3, 4, 5, 6}));
      // A 1-bit PLTE is just the two given entries and ends in 6, so there is no black padding to
      // look for.
      if (plte->data.size() > 6) {
        EXPECT_EQ(plte->data.back(), 0);  // entries past the palette are black
      }
    }
    EXPECT_EQ(find(chunks, "tRNS"), nullptr);
  }
}

TEST(PngEncoder, IndexedRowsAreWrittenAsTheyStand) {
  const Bitmap bitmap =
      makeBitmap(PixelFormat::Format4Bit, 3, 1, {1, 2, 15}, Palette(16, {9, 9, 9}));
  const auto chunks = parseChunks(pngFileData(bitmap));
  // Two pixels share a byte, the left one in the high half: 1 and 2 make 0x12, and 15 makes 0xF0
  // with the unused low half zero. Below 8 bits per pixel Sub works on whole bytes, so the second
  // byte is stored as 0xF0 - 0x12 = 0xDE.
  EXPECT_EQ(imageData(chunks), (Bytes{1, 0x12, 0xF0 - 0x12}));
}

TEST(PngEncoder, TransparencyChunkFromTheTransparentColour) {
  Bitmap rgb = makeBitmap(PixelFormat::Format24Bit, 2, 1, {makeColour(1, 2, 3), 0});
  rgb.setTransparent(true);
  rgb.setTransparentColour(makeColour(1, 2, 3));
  auto chunks = parseChunks(pngFileData(rgb));
  EXPECT_EQ(typesOf(chunks), (std::vector<std::string>{"IHDR", "tRNS", "IDAT", "IEND"}));
  // For RGB the chunk holds one colour as three 16-bit big-endian samples, so each 8-bit value
  // follows a zero byte.
  EXPECT_EQ(find(chunks, "tRNS")->data, (Bytes{0, 1, 0, 2, 0, 3}));

  Palette palette(256, {7, 7, 7});
  palette[5] = {50, 60, 70};
  // The same colour at entries 5 and 9 makes the expected chunk run to entry 9, ten bytes with
  // zeros at both places.
  palette[9] = {50, 60, 70};
  Bitmap indexed = makeBitmap(PixelFormat::Format8Bit, 2, 1, {5, 0}, palette);
  indexed.setTransparent(true);
  indexed.setTransparentColour(makeColour(50, 60, 70));
  chunks = parseChunks(pngFileData(indexed));
  EXPECT_EQ(typesOf(chunks), (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
  // Every entry of the colour is clear, as every pixel of it was transparent.
  EXPECT_EQ(find(chunks, "tRNS")->data, (Bytes{255, 255, 255, 255, 255, 0, 255, 255, 255, 0}));
  // No entry has this colour. The encoder then marks entry 0 as clear, which leaves a chunk of one
  // zero byte.
  indexed.setTransparentColour(makeColour(1, 1, 1));
  EXPECT_EQ(find(parseChunks(pngFileData(indexed)), "tRNS")->data, (Bytes{0}));

  // Only the written entries are searched: black past a two-entry palette
  // is not an entry, so entry 0 is marked.
  Bitmap mono = makeBitmap(PixelFormat::Format1Bit, 2, 1, {0, 1}, {{255, 255, 255}, {255, 0, 0}});
  mono.setTransparent(true);
  mono.setTransparentColour(kBlack);
  EXPECT_EQ(find(parseChunks(pngFileData(mono)), "tRNS")->data, (Bytes{0}));

  // Automatic: the bottom-left pixel's colour; read back as the same key.
  Bitmap automatic =
      makeBitmap(PixelFormat::Format24Bit, 2, 2, {0, 0, makeColour(9, 8, 7), makeColour(1, 1, 1)});
  // The transparent colour is left unset here. Pixels are listed from the top row down, so the
  // third one, (9, 8, 7), is the bottom-left pixel.
  automatic.setTransparent(true);
  const Bitmap back = readPngData(pngFileData(automatic));
  EXPECT_TRUE(back.transparent());
  EXPECT_EQ(back.transparentColour(), makeColour(9, 8, 7));
}

// The colour type follows what the picture holds: colour with alpha as RGBA,
// grey with alpha (every pixel grey) as grey+alpha unless a colour profile
// goes with it, palette alpha as PLTE + tRNS cut after the last entry that is
// not opaque; opaque layouts as they always were. Each reads back the same.
TEST(PngEncoder, ColourTypeForAlpha) {
  const Bitmap rgba = test::makeRgbaBitmap(2, 1, {10, 20, 30, 0, 40, 50, 60, 200});
  const Bitmap greyAlpha = test::makeRgbaBitmap(2, 1, {7, 7, 7, 0, 90, 90, 90, 128});
  // A copy with the same grey pixels, so the profile alone accounts for the different colour type.
  // PNG allows an RGB profile only with the colour types that hold colour, hence type 6 instead of
  // 4.
  Bitmap profiled = greyAlpha;
  profiled.setMetadata(shareMetadata({test::adobeRgbProfile(), {}, {}}));
  // Alpha is 255 throughout, yet type 6 is expected: the layout having an alpha channel decides,
  // not the values in it.
  const Bitmap opaqueAlphaLayout = test::makeRgbaBitmap(1, 1, {1, 2, 3, 255});
  Palette faded(16, {9, 9, 9});
  // tRNS goes by position, so opaque entry 0 must still be written as 255 to reach entries 1 and
  // 2. Entries 3 to 15 are opaque and left out, which gives {255, 0, 128}.
  faded[1].alpha = 0;
  faded[2].alpha = 128;
  const Bitmap indexed = makeBitmap(PixelFormat::Format4Bit, 3, 1, {0, 1, 2}, faded);
  const Bitmap opaque = makeBitmap(PixelFormat::Format24Bit, 1, 1, {makeColour(1, 2, 3)});
  const struct {
    const char* name;
    // A reference, so the bitmaps above must outlive the table.
    const Bitmap& bitmap;
    int colourType;
    std::vector<std::string> chunks;
    Bytes imageData;  // empty: not checked
    // Unlike imageData this is compared in each case; empty means that no tRNS data may be
    // present.
    Bytes trns;
  } cases[] = {
      {"rgba", rgba, 6, {"IHDR", "IDAT", "IEND"}, {1, 10, 20, 30, 0, 30, 30, 30, 200}, {}},
      {"grey alpha", greyAlpha, 4, {"IHDR", "IDAT", "IEND"}, {1, 7, 0, 83, 128}, {}},
      {"grey alpha with a profile", profiled, 6, {"IHDR", "iCCP", "IDAT", "IEND"}, {}, {}},
      {"alpha layout, opaque",
       opaqueAlphaLayout,
       6,
       {"IHDR", "IDAT", "IEND"},
       {1, 1, 2, 3, 255},
       {}},
      {"palette alpha", indexed, 3, {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}, {}, {255, 0, 128}},
      {"opaque", opaque, 2, {"IHDR", "IDAT", "IEND"}, {1, 1, 2, 3}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = pngFileData(c.bitmap);
    const auto chunks = parseChunks(file);
    EXPECT_EQ(typesOf(chunks), c.chunks);
    // The palette case is the 4-bit bitmap; the other colour types are written with 8 bits per
    // sample.
    EXPECT_EQ(chunks[0].data[8], c.colourType == 3 ? 4 : 8);
    EXPECT_EQ(chunks[0].data[9], c.colourType);
    if (!c.imageData.empty()) {
      EXPECT_EQ(imageData(chunks), c.imageData);
    }
    const ParsedChunk* trns = find(chunks, "tRNS");
    EXPECT_EQ(trns != nullptr ? trns->data : Bytes{}, c.trns);
    const Bitmap back = readPngData(file);
    EXPECT_EQ(test::rgbaPixels(back), test::rgbaPixels(c.bitmap));
  }
}

// Every PngSuite file with alpha, written by us and read by Pillow: the same
// alpha and, where alpha is not 0, the same colours.
TEST(PngEncoder, AlphaPngSuiteFilesRoundTripThroughPillow) {
  test::TemporaryFolder folder;
  int written = 0;
  for (const std::string& path : test::testDataFiles("png/pngsuite", ".png")) {
    const std::string name = std::filesystem::path(path).filename().string();
    // PngSuite names its deliberately corrupt files with a leading x; they cannot serve as
    // round-trip input.
    if (name[0] == 'x') continue;
    const Bitmap ours = readPngFile(path);
    if (isFullyOpaque(ours)) continue;
    SCOPED_TRACE(name);
    const std::string out = folder.file(name);
    writePngFile(ours, out);
    const test::PillowPicture pillow = test::decodeRgbaWithPillow(out);
    ASSERT_TRUE(pillow.read);
    const Bytes expected = test::rgbaPixels(ours);
    ASSERT_EQ(pillow.rgb.size(), expected.size());
    std::size_t differences = 0;
    for (std::size_t i = 0; i < expected.size(); i += 4) {
      bool same = pillow.rgb[i + 3] == expected[i + 3];
      // The loop condition skips the colours of fully clear pixels, so for those alpha alone has
      // to agree.
      for (std::size_t c = 0; c < 3 && expected[i + 3] > 0; ++c)
        same = same && pillow.rgb[i + c] == expected[i + c];
      // The count goes up only for a differing pixel, because && stops early otherwise. Just the
      // first one is reported by position; the total is checked after the loop.
      if (!same && differences++ == 0) ADD_FAILURE() << "first difference at pixel " << i / 4;
    }
    EXPECT_EQ(differences, 0u);
    ++written;
  }
  // The 23 PngSuite files with alpha the libpng cross-check lists.
  EXPECT_EQ(written, 23);
}

TEST(PngEncoder, IdatChunksHold65535BytesButTheLast) {
  // The rows take (300 * 3 + 1) * 170 = 153170 bytes and hardly shrink, which is enough for two
  // full chunks and a shorter third.
  const Bitmap noise = randomBitmap(PixelFormat::Format24Bit, 300, 170, 7);  // incompressible
  const Bytes file = pngFileData(noise);
  const auto chunks = parseChunks(file);
  std::vector<std::size_t> sizes;
  for (const auto& c : chunks)
    if (c.type == "IDAT") sizes.push_back(c.data.size());
  ASSERT_GE(sizes.size(), 3u);
  // Written as i + 1 < size to leave out the last chunk, whose length is free between 1 and 65535.
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 65535u);
  EXPECT_GT(sizes.back(), 0u);
  EXPECT_LE(sizes.back(), 65535u);
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_EQ(test::rgbPixels(readPngData(file)), test::rgbPixels(noise));
}

TEST(PngEncoder, CompressesAtLevel7) {
  // The same rows through zlib's own level-7 deflate give the same bytes.
  const Bitmap bitmap = randomBitmap(PixelFormat::Format8Bit, 64, 40, 3);
  const auto chunks = parseChunks(pngFileData(bitmap));
  Bytes compressed;
  for (const auto& c : chunks)
    if (c.type == "IDAT") compressed.insert(compressed.end(), c.data.begin(), c.data.end());
  // The reference is made from the encoder's own filtered rows, so this test judges the deflate
  // settings and not the filtering.
  const Bytes raw = imageData(chunks);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes expected(size);
  // size goes in as the room available and comes back as the length used, so the buffer is cut to
  // it before comparing.
  ASSERT_EQ(compress2(expected.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 7), Z_OK);
  expected.resize(size);
  EXPECT_EQ(compressed, expected);
}

// A picture that deflates about as a photograph does: smooth shading and a
// little noise, with rows much like the ones above them (matches reach back
// across the places where the encoder cuts its stream).
Bitmap photoLike(PixelFormat format, int width, int height) {
  // The seed is fixed and there is one noise byte per pixel, so size and layout alone determine
  // the picture.
  const Bytes noise = test::randomBytes(static_cast<std::size_t>(width) * height, 11);
  std::vector<std::uint32_t> pixels;
  Palette palette;
  if (format == PixelFormat::Format8Bit)
    for (int i = 0; i < 256; ++i)
      palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 2),
                         static_cast<std::uint8_t>(255 - i)});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int n = noise[static_cast<std::size_t>(y) * width + x] % 16;
      // A ramp across the width, a slow drift down the rows and noise from 0 to 15, wrapped to a
      // byte. With width 1000, x = 500, y = 160 and n = 5 this is 127 + 10 + 5 = 142.
      const int v = (x * 255 / width + y / 16 + n) & 0xFF;
      if (format == PixelFormat::Format8Bit)
        pixels.push_back(static_cast<std::uint32_t>(v));
      else
        pixels.push_back(makeColour(static_cast<std::uint8_t>(v),
                                    static_cast<std::uint8_t>((v + y) & 0xFF),
                                    static_cast<std::uint8_t>((x / 8 + y / 8 + n) & 0xFF)));
    }
  return makeBitmap(format, width, height, pixels, palette);
}

Bytes idatBytes(const Bytes& file) {
  Bytes compressed;
  for (const auto& c : parseChunks(file))
    if (c.type == "IDAT") compressed.insert(compressed.end(), c.data.begin(), c.data.end());
  return compressed;
}

// The one zlib stream at level 7 of the given filtered rows.
Bytes oneStream(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 7) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// Up to 4 MiB of filtered rows the image data is one deflate stream, byte for
// byte what zlib makes of the rows; a larger picture is deflated in pieces on
// the thread pool and still gives one valid zlib stream (Adler-32 included)
// of the same rows, within 1% of the one stream's size, and the same bytes
// whatever the number of threads.
TEST(PngEncoder, LargePicturesDeflateInPiecesSmallOnesInOneStream) {
  ThreadPool& pool = ThreadPool::shared();
  // The pool is shared, so the count found here is kept and put back after the loop.
  const int threads = pool.threadCount();
  struct Case {
    const char* what;
    PixelFormat format;
    int width;
    int height;
    bool pieces;
  };
  // With the filter byte, the rows take 3001 * 1397 = 4192397 bytes, 4201 * 1100 = 4621100 and
  // 4101 * 1030 = 4224030. The limit is 4194304, so one more row would push the first case over
  // it.
  const Case cases[] = {
      {"24-bit, just below 4 MiB of rows", PixelFormat::Format24Bit, 1000, 1397, false},
      {"24-bit, 4 pieces and a short one", PixelFormat::Format24Bit, 1400, 1100, true},
      {"8-bit, rows of 4100 bytes", PixelFormat::Format8Bit, 4100, 1030, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bitmap bitmap = photoLike(c.format, c.width, c.height);
    pool.setThreadCount(2);
    const Bytes file = pngFileData(bitmap);
    const Bytes compressed = idatBytes(file);
    const Bytes raw = test::zlibInflate(compressed);
    // One filter byte is added to the pixel bytes of each row. The size must be right before raw
    // can serve as input for the reference stream.
    ASSERT_EQ(
        raw.size(),
        (static_cast<std::size_t>(c.width) * (c.format == PixelFormat::Format8Bit ? 1 : 3) + 1) *
            static_cast<std::size_t>(c.height));
    EXPECT_EQ(test::rgbPixels(readPngData(file)), test::rgbPixels(bitmap));
    const Bytes reference = oneStream(raw);
    if (!c.pieces) {
      EXPECT_EQ(compressed, reference);
      continue;
    }
    // Shows that the picture really was deflated in pieces; a single stream would equal the
    // reference and the checks below would prove little.
    EXPECT_NE(compressed, reference);
    EXPECT_EQ(compressed[0], reference[0]);  // the same zlib header
    EXPECT_EQ(compressed[1], reference[1]);
    EXPECT_LT(static_cast<double>(compressed.size()), 1.01 * static_cast<double>(reference.size()));
    // The first file was made with two threads. The comparison covers the whole file, chunk
    // framing included.
    pool.setThreadCount(1);
    EXPECT_TRUE(pngFileData(bitmap) == file) << "one thread";
  }
  pool.setThreadCount(threads);
}

TEST(PngEncoder, EveryLayoutRoundTrips) {
  const PixelFormat formats[] = {PixelFormat::Format1Bit,  PixelFormat::Format4Bit,
                                 PixelFormat::Format8Bit,  PixelFormat::Format15Bit,
                                 PixelFormat::Format16Bit, PixelFormat::Format24Bit,
                                 PixelFormat::Format32Bit, PixelFormat::FormatDevice};
  for (PixelFormat format : formats) {
    // Odd widths leave the last byte of a 1-bit or 4-bit row partly used: 33 pixels at 1 bit need
    // five bytes, with one bit used in the fifth.
    for (int width : {1, 7, 33}) {
      SCOPED_TRACE(static_cast<int>(format) * 100 + width);
      const Bitmap bitmap = randomBitmap(format, width, 5, static_cast<std::uint32_t>(width));
      const Bitmap back = readPngData(pngFileData(bitmap));
      EXPECT_EQ(test::rgbPixels(back), test::rgbPixels(bitmap));
      if (isIndexed(format)) {
        EXPECT_EQ(back.pixelFormat(), format);
        EXPECT_EQ(back.palette(), bitmap.palette());
        // Row 4 is the last of the five. The comparison runs over the whole stride, so the unused
        // bits and padding bytes after the last pixel must match too.
        EXPECT_EQ(
            std::memcmp(back.row(4), bitmap.row(4), static_cast<std::size_t>(bitmap.stride())), 0);
      } else {
        // PNG has no counterpart to the 15-bit, 16-bit, 32-bit and device layouts here, so they
        // come back as 24-bit and are compared by colour, not by raw bytes.
        EXPECT_EQ(back.pixelFormat(), PixelFormat::Format24Bit);
      }
    }
  }
  // A masked layout read from a BMP file is written through its masks.
  Bitmap custom;
  custom = readBmpFile(test::testDataPath("bmp/bmpsuite/q/rgb16-231.bmp"));
  // Confirms that the file really gives a masked layout; otherwise the check below would only
  // repeat a case from the loop.
  ASSERT_EQ(custom.pixelFormat(), PixelFormat::FormatCustom);
  EXPECT_EQ(test::rgbPixels(readPngData(pngFileData(custom))), test::rgbPixels(custom));
}

TEST(PngEncoder, EmptyBitmapIsRefusedAndNothingIsWritten) {
  test::TemporaryFolder folder;
  Bitmap empty;
  empty.setPixelFormat(PixelFormat::Format24Bit);
  // A width without rows is enough to count as empty.
  empty.setSize(4, 0);
  EXPECT_THROW(pngFileData(empty), EPNGNoImageData);
  EXPECT_THROW(writePngFile(empty, folder.file("e.png")), EPNGNoImageData);
  // The folder is new, so a file here could only come from the refused write.
  EXPECT_FALSE(std::filesystem::exists(folder.file("e.png")));
}

TEST(PngEncoder, WritePngFileAndUnwritablePath) {
  test::TemporaryFolder folder;
  const Bitmap bitmap = randomBitmap(PixelFormat::Format8Bit, 9, 4, 2);
  writePngFile(bitmap, folder.file("a.png"));
  EXPECT_EQ(test::rgbPixels(readPngFile(folder.file("a.png"))), test::rgbPixels(bitmap));
  // The parent folders do not exist, and the writer is expected to throw instead of creating them.
  EXPECT_THROW(writePngFile(bitmap, folder.file("no/such/folder.png")), Error);
}

}  // namespace
}  // namespace pixmend
