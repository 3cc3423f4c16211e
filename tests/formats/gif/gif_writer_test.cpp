/*
 * Checks the GIF writing path against exact bytes, from the LZW code stream up to whole files made
 * from bitmaps. Most tests import a Bitmap into a TGIFImage, then look at the first frame's table
 * and indices or save it and take the bytes apart with parseSingleFrame. The encoder is also
 * called directly through encodeFrame, and its long streams are compared with referenceCodes, a
 * plain second implementation of the same steps. The later tests cover how a transparent colour
 * reorders and extends the colour table, and the largest width a file can hold.
 */
#include "formats/gif/gif_writer.h"

#include <gtest/gtest.h>

#include <map>

#include "formats/gif/cube_reduction.h"
#include "formats/gif/gif_encoder.h"
#include "formats/gif/gif_image.h"
#include "gif_test_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::Bytes;
using test::makeBitmap;

// The result runs from the minimum code size byte to the block terminator. bits and colourCount
// are separate because pixels are checked against the number of colours, while the code size
// follows from bits.
Bytes encodeFrame(const Bytes& pixels, int bits, int colourCount) {
  Bytes out;
  TGIFEncoder::encode(pixels.data(), pixels.size(), bits, colourCount, out);
  return out;
}

// A new TGIFImage for each call, so the file holds nothing but this bitmap.
Bytes saveBitmap(const Bitmap& bitmap) {
  TGIFImage image;
  image.importBitmap(bitmap);
  return image.saveToBytes();
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(GifWriter, OnePixelOneBitFileIs35Bytes) {
  const Bitmap bitmap =
      makeBitmap(PixelFormat::Format1Bit, 1, 1, {0}, {{0, 0, 0}, {255, 255, 255}});
  // The pieces add up to 6 + 7 + 10 + 6 + 5 + 1 = 35 bytes. The table is local (0x80, two
  // entries), and the screen has none. In the stream the minimum code size is 2 even for one bit;
  // clear 4, pixel 0 and end 5 at three bits each pack to 0x144, stored as 0x44, 0x01.
  const Bytes expected = concat({ascii("GIF87a"),
                                 {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
                                 {0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x80},
                                 {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF},
                                 {0x02, 0x02, 0x44, 0x01, 0x00},
                                 {0x3B}});
  EXPECT_EQ(saveBitmap(bitmap), expected);
}

TEST(GifWriter, EmptyBitmapGives14ByteFile) {
  // Header, screen and trailer with no image between them: 6 + 7 + 1 bytes. Importing an empty
  // bitmap is thus different from importing nothing, which is refused below.
  const Bytes expected = concat({ascii("GIF87a"), {0, 0, 0, 0, 0x77, 0, 0}, {0x3B}});
  EXPECT_EQ(saveBitmap(Bitmap()), expected);
}

struct CodeStreamCase {
  const char* name;
  Bytes pixels;
  int bits;
  int colours;
  Bytes stream;
};

TEST(GifWriter, CodeStreamsOfSmallFrames) {
  // In the first case the pairs (0,1) and (1,1) take codes 6 and 7, so the next free code is 8 and
  // no longer fits three bits. The code being written still goes out at three bits; the width
  // grows just after it. The six 7s split into runs of 1, 2 and 3, and 258 is used right after it
  // was defined, the case a decoder meets before its own table has the entry.
  const CodeStreamCase cases[] = {
      {"2x2 two colours 0,1/1,0: codes 4,0,1,1 at 3 bits, 0,5 at 4",
       {0, 1, 1, 0},
       1,
       2,
       {0x02, 0x03, 0x44, 0x02, 0x05, 0x00}},
      {"six 7s: codes 256,7,258,259,257",
       {7, 7, 7, 7, 7, 7},
       8,
       256,
       {0x08, 0x06, 0x00, 0x0F, 0x08, 0x1C, 0x18, 0x10, 0x00}},
      {"1,2 four times: codes 256,1,2,258,260,2,257",
       {1, 2, 1, 2, 1, 2, 1, 2},
       8,
       256,
       {0x08, 0x08, 0x00, 0x03, 0x08, 0x10, 0x48, 0x50, 0x40, 0x40, 0x00}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(encodeFrame(c.pixels, c.bits, c.colours), c.stream) << c.name;
}

TEST(GifWriter, PixelOutsideTheTableIsRefused) {
  EXPECT_THROW(
      {
        try {
          // With two colours the pixel value 2 is the first one out of range. The inner catch
          // checks the message and throws again, so that EXPECT_THROW still sees the exception.
          encodeFrame({0, 1, 2}, 1, 2);
        } catch (const GIFException& e) {
          EXPECT_STREQ(e.what(), "Color not in color table");
          throw;
        }
      },
      GIFException);
  // An 8-bit bitmap whose pixels reach past its 4-entry palette.
  const Bitmap bitmap = makeBitmap(PixelFormat::Format8Bit, 2, 1, {0, 9}, Palette(4));
  EXPECT_THROW(saveBitmap(bitmap), GIFException);
}

TEST(GifWriter, NoFrameIsRefused) {
  TGIFImage image;
  try {
    image.saveToBytes();
    // Reached only when nothing was thrown; without it a silent success would pass the test.
    FAIL() << "written without a frame";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Unsupported GIF version");
  }
}

TEST(GifWriter, ColorTableOverflow) {
  TGIFColorMap map;
  // Equal entries are not merged, so 256 default ones fill the table.
  for (int i = 0; i < 256; ++i) map.add({});
  try {
    map.add({});
    FAIL() << "257th entry accepted";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Color table overflow");
  }
}

TEST(GifWriter, BitsForColours) {
  // The expected value is the smallest b with 2^b >= count, except that a single entry still needs
  // one bit. The pairs sit on both sides of the powers of two: 128 gives 7, 129 gives 8.
  const std::pair<int, int> cases[] = {{0, 0},  {1, 1},  {2, 1},   {3, 2},   {4, 2},
                                       {5, 3},  {8, 3},  {9, 4},   {16, 4},  {17, 5},
                                       {33, 6}, {65, 7}, {128, 7}, {129, 8}, {256, 8}};
  for (auto [count, bits] : cases) {
    TGIFColorMap map;
    for (int i = 0; i < count; ++i) map.add({});
    EXPECT_EQ(map.bitsForColours(), bits) << count << " entries";
  }
}

// Walks a written file: header, descriptor, table, code stream.
struct WrittenFrame {
  std::string signature;
  std::uint8_t screenPacked = 0;
  // Whole extensions of eight bytes, from the 0x21 introducer to the terminator.
  std::vector<Bytes> extensions;
  std::uint8_t descriptorPacked = 0;
  std::vector<PaletteEntry> table;
  int minCodeSize = 0;
};

// Needs a file with at least one frame and no global table, since it looks for extensions or the
// descriptor straight after the screen. Offsets are not checked against the file's size.
WrittenFrame parseSingleFrame(const Bytes& file) {
  WrittenFrame f;
  f.signature.assign(file.begin(), file.begin() + 6);
  f.screenPacked = file[10];
  // Six bytes of signature and seven of screen descriptor.
  std::size_t at = 13;
  // The fixed step of eight fits a graphic control extension; one of another length would throw
  // off the offsets after it.
  while (file[at] == 0x21) {
    f.extensions.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                              file.begin() + static_cast<std::ptrdiff_t>(at + 8));
    at += 8;
  }
  // ASSERT_EQ cannot be used here, because it returns without a value and this function has one.
  EXPECT_EQ(file[at], 0x2C);
  f.descriptorPacked = file[at + 9];
  at += 10;
  if (f.descriptorPacked & 0x80) {
    // The low three bits hold the table's bits minus one: 0x81 means 4 entries, 0x87 means 256.
    const int entries = 1 << ((f.descriptorPacked & 7) + 1);
    for (int i = 0; i < entries; ++i, at += 3)
      f.table.push_back({file[at], file[at + 1], file[at + 2]});
  }
  f.minCodeSize = file[at];
  return f;
}

// A cube index is 36 * red + 6 * green + blue with levels 0 to 5, each worth 51. (48, 47, 255) has
// levels 1, 0, 5, so index 41 and colour (51, 0, 255); (128, 128, 128) has level 2 three times, so
// 86 and 102. The cube uses 6 * 6 * 6 = 216 entries, and the rest of the table is black.
TEST(GifWriter, TrueColourBitmapGoesThroughTheCube) {
  const Bitmap bitmap = makeBitmap(PixelFormat::Format24Bit, 2, 1,
                                   {makeColour(48, 47, 255), makeColour(128, 128, 128)});
  const WrittenFrame f = parseSingleFrame(saveBitmap(bitmap));
  EXPECT_EQ(f.signature, "GIF87a");
  EXPECT_EQ(f.screenPacked, 0x77);
  EXPECT_EQ(f.descriptorPacked, 0x87);
  EXPECT_EQ(f.minCodeSize, 8);
  ASSERT_EQ(f.table.size(), 256u);
  EXPECT_EQ(f.table[41], (PaletteEntry{51, 0, 255}));
  EXPECT_EQ(f.table[86], (PaletteEntry{102, 102, 102}));
  for (int i = 216; i < 256; ++i)
    EXPECT_EQ(f.table[static_cast<std::size_t>(i)], (PaletteEntry{0, 0, 0}));

  TGIFImage image;
  image.importBitmap(bitmap);
  EXPECT_EQ(test::indicesOf(*image.frames().front()), (std::vector<int>{41, 86}));
}

TEST(GifWriter, DeviceBitmapGoesThroughTheCube) {
  Bitmap white;
  white.setSize(3, 2);  // FormatDevice, filled white
  TGIFImage image;
  image.importBitmap(white);
  // White is level 5 in each component: 5 * 36 + 5 * 6 + 5 = 215.
  EXPECT_EQ(test::indicesOf(*image.frames().front()), (std::vector<int>(6, 215)));
  EXPECT_EQ(image.frames().front()->localColorMap.colourCount(), 256);
}

TEST(GifWriter, CubeLevelsChangeAt48_99_150_201_252) {
  // Both sides of each step are tested. The values agree with (component + 3) / 51 in whole
  // numbers: 98 gives 1, 99 gives 2.
  const std::pair<int, int> cases[] = {{0, 0},   {47, 0},  {48, 1},  {98, 1},  {99, 2},  {149, 2},
                                       {150, 3}, {200, 3}, {201, 4}, {251, 4}, {252, 5}, {255, 5}};
  for (auto [component, level] : cases) {
    const auto c = static_cast<std::uint8_t>(component);
    // One pixel per component, so the weights 36, 6 and 1 show up separately.
    const Bitmap cube =
        reduceToCube(makeBitmap(PixelFormat::Format24Bit, 3, 1,
                                {makeColour(c, 0, 0), makeColour(0, c, 0), makeColour(0, 0, c)}));
    EXPECT_EQ(cube.row(0)[0], 36 * level) << component;
    EXPECT_EQ(cube.row(0)[1], 6 * level) << component;
    EXPECT_EQ(cube.row(0)[2], level) << component;
  }
}

TEST(GifWriter, FourBitBitmapKeepsItsSixteenColours) {
  Palette palette;
  for (int i = 0; i < 16; ++i) palette.push_back({static_cast<std::uint8_t>(i), 1, 2});
  const Bitmap bitmap = makeBitmap(PixelFormat::Format4Bit, 3, 2, {15, 0, 7, 1, 2, 3}, palette);
  const WrittenFrame f = parseSingleFrame(saveBitmap(bitmap));
  // 0x80 for a local table plus 3, as 2^(3+1) = 16 entries.
  EXPECT_EQ(f.descriptorPacked, 0x83);
  EXPECT_EQ(f.screenPacked, 0x33);
  EXPECT_EQ(f.minCodeSize, 4);
  EXPECT_EQ(f.table, std::vector<PaletteEntry>(palette.begin(), palette.end()));
  TGIFImage image;
  image.importBitmap(bitmap);
  EXPECT_EQ(test::indicesOf(*image.frames().front()), (std::vector<int>{15, 0, 7, 1, 2, 3}));
}

TEST(GifWriter, SubBlocksHoldAtMost255Bytes) {
  // 255 and 510 fill their last block exactly. flush must not add an empty block then, because a
  // length of zero would end the data for a reader. The expected bytes have no terminator either,
  // so flush does not write one.
  for (int count : {1, 254, 255, 256, 510, 511}) {
    Bytes out;
    {
      TGIFWriter writer(out);
      for (int i = 0; i < count; ++i) writer.put(static_cast<std::uint8_t>(i));
      writer.flush();
    }
    Bytes expected;
    for (int at = 0; at < count; at += 255) {
      const int n = std::min(255, count - at);
      expected.push_back(static_cast<std::uint8_t>(n));
      for (int i = at; i < at + n; ++i) expected.push_back(static_cast<std::uint8_t>(i));
    }
    EXPECT_EQ(out, expected) << count << " bytes";
  }
}

// Frames whose code streams are exactly 255 and 256 bytes long, found by
// growing a random frame one pixel at a time.
TEST(GifWriter, FramesOf255And256StreamBytes) {
  for (const std::size_t wanted : {std::size_t{255}, std::size_t{256}}) {
    bool found = false;
    // One more pixel can add a 9-bit code and so lengthen the stream by two bytes, which may jump
    // over the wanted size. Another seed then gets a try.
    for (std::uint32_t seed = 1; seed < 20 && !found; ++seed) {
      const Bytes noise = test::randomBytes(400, seed);
      for (std::size_t n = 1; n <= noise.size() && !found; ++n) {
        const Bytes stream = encodeFrame(
            Bytes(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(n)), 8, 256);
        // Around the data stand the code size, one length byte per block and the terminator: 255
        // bytes need 3 more, 256 need a second block and so 4.
        if (stream.size() != wanted + (wanted > 255 ? 4 : 3)) continue;
        found = true;
        EXPECT_EQ(stream[1], 255);
        if (wanted == 255) {
          EXPECT_EQ(stream[257], 0);
        } else {
          EXPECT_EQ(stream[257], 1);
          EXPECT_EQ(stream[259], 0);
        }
      }
    }
    EXPECT_TRUE(found) << wanted;
  }
}

// The encoding steps as written, with an ordered map for the dictionary:
// gives every code with the width it is written at.
std::vector<std::pair<int, int>> referenceCodes(const Bytes& pixels, int m) {
  std::vector<std::pair<int, int>> codes;
  const int clearCode = 1 << m;
  int w = m + 1, maxCode = (1 << w) - 1, next = 0;
  bool clearPending = false;
  std::map<std::pair<int, int>, int> dictionary;
  // The code is recorded at the current width before the width changes. A clear code therefore
  // goes out at the old width, and the code after it at m + 1.
  auto emit = [&](int code) {
    codes.emplace_back(code, w);
    if (clearPending) {
      w = m + 1;
      maxCode = (1 << w) - 1;
      clearPending = false;
    } else if (next > maxCode) {
      ++w;
      // next stays at 4095 or below, so the limit 4096 keeps the width from growing to 13.
      maxCode = w == 12 ? 4096 : (1 << w) - 1;
    }
  };
  auto clear = [&] {
    // Has to be set before the emit, which is what resets the width.
    clearPending = true;
    emit(clearCode);
    dictionary.clear();
    // clearCode + 1 is the end code, so the first free one comes after it.
    next = clearCode + 2;
  };
  clear();
  int prefix = pixels[0];
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const auto found = dictionary.find({prefix, pixels[i]});
    if (found != dictionary.end()) {
      prefix = found->second;
      continue;
    }
    emit(prefix);
    const int old = prefix;
    prefix = pixels[i];
    // Code 4094 is the last one given out. With next at 4095 the new pair is not stored, and a
    // clear code follows the prefix just written.
    if (next >= 4095) {
      clear();
    } else {
      dictionary[{old, pixels[i]}] = next++;
    }
  }
  emit(prefix);
  emit(clearCode + 1);
  return codes;
}

TEST(GifWriter, LongStreamsMatchTheStepsAndClearAfterCode4094) {
  struct Case {
    const char* name;
    Bytes pixels;
    int bits;
  };
  Bytes noise2 = test::randomBytes(100000, 5);
  for (auto& b : noise2) b &= 1;
  Bytes noise16 = test::randomBytes(30000, 7);
  for (auto& b : noise16) b &= 15;
  const Case cases[] = {{"8-bit noise", test::randomBytes(20000, 3), 8},
                        {"4-bit noise", noise16, 4},
                        {"1-bit noise", noise2, 1}};
  for (const Case& c : cases) {
    // One-bit pixels still use a minimum code size of 2, as in the small streams above.
    const auto codes = referenceCodes(c.pixels, std::max(c.bits, 2));
    const Bytes expected = concat({{static_cast<std::uint8_t>(std::max(c.bits, 2))},
                                   test::subBlocks(test::packCodes(codes))});
    EXPECT_EQ(encodeFrame(c.pixels, c.bits, 1 << c.bits), expected) << c.name;

    // The dictionary filled up at least once: a 12-bit clear code follows a
    // 12-bit code, and the codes after it are back at the initial width.
    const int clearCode = 1 << std::max(c.bits, 2);
    int clears = 0;
    // Starts at 1 to pass over the opening clear code, which is written at the initial width, and
    // stops early so that codes[i + 1] exists.
    for (std::size_t i = 1; i + 1 < codes.size(); ++i) {
      if (codes[i].first != clearCode) continue;
      ++clears;
      EXPECT_EQ(codes[i].second, 12) << c.name;
      EXPECT_EQ(codes[i - 1].second, 12) << c.name;
      EXPECT_EQ(codes[i + 1].second, std::max(c.bits, 2) + 1) << c.name;
    }
    EXPECT_GE(clears, 1) << c.name;
  }
}

// A 24-bit picture whose transparent colour is blue: the table is sorted by
// use, cut after the used entries, black is appended for the transparent
// pixels, and a graphic control extension names it.
TEST(GifWriter, TransparentTrueColourBitmap) {
  Bitmap bitmap = makeBitmap(PixelFormat::Format24Bit, 3, 1,
                             {makeColour(255, 0, 0), makeColour(0, 0, 255), makeColour(255, 0, 0)});
  bitmap.setTransparent(true);
  bitmap.setTransparentColour(makeColour(0, 0, 255));
  TGIFImage image;
  image.importBitmap(bitmap);
  const TGIFSubImage& frame = *image.frames().front();
  // Red is used twice and comes first, blue once. The blue pixel moves to the appended black at
  // index 2, but its old entry stays in the table.
  EXPECT_EQ(frame.localColorMap.entries(),
            (std::vector<PaletteEntry>{{255, 0, 0}, {0, 0, 255}, {0, 0, 0}}));
  EXPECT_FALSE(frame.localColorMap.sorted());
  EXPECT_EQ(test::indicesOf(frame), (std::vector<int>{0, 2, 0}));

  const Bytes file = image.saveToBytes();
  const WrittenFrame f = parseSingleFrame(file);
  EXPECT_EQ(f.signature, "GIF89a");
  ASSERT_EQ(f.extensions.size(), 1u);
  EXPECT_EQ(f.extensions[0], (Bytes{0x21, 0xF9, 4, 1, 0, 0, 2, 0}));
  // Three entries need two bits, so the written table is padded to four.
  EXPECT_EQ(f.descriptorPacked, 0x81);
  EXPECT_EQ(f.screenPacked, 0x11);
  EXPECT_EQ(f.table.size(), 4u);
}

// Equal counts: the middle-pivot quicksort swaps from both ends, so three
// colours used once each come out reversed. No pixel has the transparent
// colour, so the appended entry goes again and nothing is recorded.
TEST(GifWriter, TransparencyWithoutTransparentPixels) {
  Bitmap bitmap =
      makeBitmap(PixelFormat::Format8Bit, 3, 1, {0, 1, 2}, {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  bitmap.setTransparent(true);
  bitmap.setTransparentColour(makeColour(1, 2, 3));
  TGIFImage image;
  image.importBitmap(bitmap);
  const TGIFSubImage& frame = *image.frames().front();
  EXPECT_EQ(frame.localColorMap.entries(),
            (std::vector<PaletteEntry>{{30, 0, 0}, {20, 0, 0}, {10, 0, 0}}));
  // The pixels follow the new order: the first one had (10, 0, 0) at index 0, which is now at
  // index 2.
  EXPECT_EQ(test::indicesOf(frame), (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(frame.extensions.empty());
  EXPECT_FALSE(frame.localColorMap.sorted());
  EXPECT_EQ(parseSingleFrame(image.saveToBytes()).signature, "GIF87a");
}

// The order by count is already the table's order: unused entries stay.
TEST(GifWriter, TransparencyWithTableInOrderKeepsUnusedEntries) {
  Bitmap bitmap =
      makeBitmap(PixelFormat::Format1Bit, 3, 1, {0, 0, 0}, {{0, 0, 0}, {255, 255, 255}});
  bitmap.setTransparent(true);
  bitmap.setTransparentColour(kBlack);
  TGIFImage image;
  image.importBitmap(bitmap);
  const TGIFSubImage& frame = *image.frames().front();
  EXPECT_EQ(frame.localColorMap.colourCount(), 3);
  // The counts are 3 and 0, so nothing is reordered or cut and black is appended as entry 2. Entry
  // 0 is black too, but its pixels all move to the appended one.
  EXPECT_EQ(test::indicesOf(frame), (std::vector<int>{2, 2, 2}));
  ASSERT_NE(frame.graphicControl(), nullptr);
  EXPECT_EQ(frame.graphicControl()->transparentIndex, 2);
}

// A table still full after the optimisation keeps its sorted mark and
// records no transparency.
TEST(GifWriter, FullTableRecordsNoTransparency) {
  std::vector<std::uint32_t> pixels(512);
  Palette palette(256);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint32_t>(i < 256 ? i : 255 - i % 256 / 2);
  for (int i = 0; i < 256; ++i)
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 0, 0};
  Bitmap bitmap = makeBitmap(PixelFormat::Format8Bit, 32, 16, pixels, palette);
  bitmap.setTransparent(true);
  bitmap.setTransparentColour(makeColour(0, 0, 0));
  TGIFImage image;
  image.importBitmap(bitmap);
  const TGIFSubImage& frame = *image.frames().front();
  EXPECT_EQ(frame.localColorMap.colourCount(), 256);
  EXPECT_TRUE(frame.localColorMap.sorted());
  EXPECT_TRUE(frame.extensions.empty());
  const WrittenFrame f = parseSingleFrame(image.saveToBytes());
  EXPECT_EQ(f.signature, "GIF89a");
  // 0x80 local table, 0x20 sorted, 7 for 256 entries. The sorted mark comes with the 89a signature
  // although there is no extension.
  EXPECT_EQ(f.descriptorPacked, 0xA7);
  // Colours keep their pixels whatever the new order.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    ASSERT_EQ(frame.localColorMap[frame.pixels()[i]].red, pixels[i]) << i;
}

TEST(GifWriter, OversizedBitmapIsRefused) {
  Bitmap bitmap;
  bitmap.setPixelFormat(PixelFormat::Format1Bit);
  // GIF stores sizes in 16 bits, so 65535 is the largest width and 65536 the first to fail.
  bitmap.setSize(65536, 1);
  EXPECT_THROW(saveBitmap(bitmap), GIFException);
  bitmap.setSize(65535, 1);
  EXPECT_NO_THROW(saveBitmap(bitmap));
}

}  // namespace
}  // namespace pixmend
