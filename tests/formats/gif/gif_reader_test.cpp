/*
 * Checks the GIF reader on small files assembled byte by byte, from plain frames through damaged
 * and odd ones to files our own writer makes. Most tests load the bytes into a TGIFImage, turn it
 * into a Bitmap and compare palette indices or colours, where index i of the built table has the
 * colour i*10, i*10+1, i*10+2. Defects fall into two groups: some raise a GIFException, whose text
 * is compared, and others leave a picture and a warning. Pixels are given either as a list to be
 * encoded or, for streams an encoder would not normally make, as single codes with their bit
 * widths. Several tests load one object twice, which needs each load to replace the one before.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/animation.h"
#include "core/pixel_rows.h"
#include "formats/gif/cube_reduction.h"
#include "formats/gif/gif_encoder.h"
#include "formats/gif/gif_image.h"
#include "gif_test_support.h"
#include "support/test_support.h"

namespace pixmend {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::stream;

// Converts as well as loads, so an error raised only by toBitmap is reported too. An empty result
// means that no GIFException came; an exception of another type passes through and fails the test.
std::string errorOf(const Bytes& file) {
  TGIFImage image;
  try {
    image.loadFromBytes(file);
    image.toBitmap();
  } catch (const GIFException& e) {
    return e.what();
  }
  return "";
}

// Reads one byte a pixel, so it only gives indices for bitmaps of 8 bits. Tests whose result has
// another format compare colours instead.
std::vector<int> indicesOf(const Bitmap& bitmap) {
  std::vector<int> out;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) out.push_back(bitmap.row(y)[x]);
  return out;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// A 3x2 file with a 4-colour global table and the given pixels.
Bytes smallFile(const std::string& signature = "GIF89a") {
  return GifBuilder()
      .header(3, 2, 2, signature)
      .descriptor(0, 0, 3, 2)
      .raw(stream({0, 1, 2, 3, 2, 1}, 2))
      .trailer()
      .bytes();
}

TEST(GifReader, ReadsAFrameIntoAnEightBitBitmap) {
  TGIFImage image;
  image.loadFromBytes(smallFile());
  const Bitmap bitmap = image.toBitmap();
  EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_EQ(indicesOf(bitmap), (std::vector<int>{0, 1, 2, 3, 2, 1}));
  // The file's 4 colours are filled up with black to the 256 entries of an 8-bit palette.
  ASSERT_EQ(bitmap.palette().size(), 256u);
  EXPECT_EQ(bitmap.palette()[3], (PaletteEntry{30, 31, 32}));
  for (std::size_t i = 4; i < 256; ++i) EXPECT_EQ(bitmap.palette()[i], (PaletteEntry{0, 0, 0}));
  EXPECT_FALSE(bitmap.transparent());
}

TEST(GifReader, SignatureVariants) {
  Bytes prefixed = {'J', 'U', 'N', 'K'};
  const Bytes plain = smallFile();
  // Four foreign bytes before the signature are skipped and five are refused, so the two prefixed
  // files pin the exact limit.
  prefixed.insert(prefixed.end(), plain.begin(), plain.end());
  const struct {
    const char* name;
    Bytes file;
  } accepted[] = {{"4 bytes in front", prefixed},
                  {"lower case", smallFile("gif89a")},
                  {"other version", smallFile("GIF00z")}};
  for (const auto& c : accepted) {
    TGIFImage image;
    EXPECT_NO_THROW(image.loadFromBytes(c.file)) << c.name;
    // An accepted file must also give the right pixels; a start found at the wrong offset would
    // show here.
    EXPECT_EQ(indicesOf(image.toBitmap()), (std::vector<int>{0, 1, 2, 3, 2, 1})) << c.name;
  }
  Bytes fivePrefixed = {'J', 'U', 'N', 'K', 'S'};
  fivePrefixed.insert(fivePrefixed.end(), plain.begin(), plain.end());
  EXPECT_EQ(errorOf(fivePrefixed), "Invalid GIF signature");
  EXPECT_EQ(errorOf({'P', 'N', 'G', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
            "Invalid GIF signature");
}

TEST(GifReader, TwoColourFileGivesEightBits) {
  const Bytes file =
      GifBuilder().header(2, 1, 1).descriptor(0, 0, 2, 1).raw(stream({1, 0}, 1)).trailer().bytes();
  TGIFImage image;
  image.loadFromBytes(file);
  const Bitmap bitmap = image.toBitmap();
  EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Format8Bit);
  EXPECT_EQ(bitmap.palette().size(), 256u);
  EXPECT_EQ(bitmap.palette()[1], (PaletteEntry{10, 11, 12}));
  // The table has two colours, so entry 2 is the first one filled with black.
  EXPECT_EQ(bitmap.palette()[2], (PaletteEntry{0, 0, 0}));
  EXPECT_EQ(indicesOf(bitmap), (std::vector<int>{1, 0}));
}

TEST(GifReader, ZeroWidthDescriptorTakesTheScreenSize) {
  // The width of 0 discards the whole stored size: the height of 5 is replaced too, and the four
  // pixels fill the 2 x 2 screen.
  const Bytes file = GifBuilder()
                         .header(2, 2, 2)
                         .descriptor(0, 0, 0, 5)
                         .raw(stream({3, 2, 1, 0}, 2))
                         .trailer()
                         .bytes();
  TGIFImage image;
  // readGifBytes is used in place of loadFromBytes where the warnings matter.
  const auto read = test::readGifBytes(image, file);
  EXPECT_TRUE(contains(read.warnings, "Image exceeds Logical Screen size"));
  const Bitmap bitmap = image.toBitmap();
  EXPECT_EQ(bitmap.width(), 2);
  EXPECT_EQ(bitmap.height(), 2);
  EXPECT_EQ(indicesOf(bitmap), (std::vector<int>{3, 2, 1, 0}));
}

TEST(GifReader, CutDataLeavesTheTransparentIndex) {
  // 4x2 frame, index 3 transparent; the codes stop after the first row.
  const Bytes file = GifBuilder()
                         .header(4, 2, 2)
                         .graphicControl(1, 3)
                         .descriptor(0, 0, 4, 2)
                         .codes(2, {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {0, 3}})
                         .trailer()
                         .bytes();
  TGIFImage image;
  image.loadFromBytes(file);
  // The second row was not reached and holds index 3, so the missing part is seen through instead
  // of taking the colour of index 0.
  EXPECT_EQ(indicesOf(image.toBitmap()), (std::vector<int>{0, 1, 2, 0, 3, 3, 3, 3}));
}

TEST(GifReader, DataCutByTheEndOfTheFileStillOpens) {
  Bytes file = GifBuilder()
                   .header(4, 2, 2)
                   .descriptor(0, 0, 4, 2)
                   .raw(stream({1, 2, 3, 1, 2, 3, 1, 2}, 2))
                   .bytes();
  file.resize(file.size() - 3);  // inside the only sub-block
  TGIFImage image;
  const auto read = test::readGifBytes(image, file);
  // Losing the end of the pixel data is a warning, unlike a cut header or colour table, which the
  // refusals below expect to throw.
  EXPECT_TRUE(contains(read.warnings, "Premature end of data"));
  const std::vector<int> pixels = indicesOf(image.toBitmap());
  EXPECT_EQ(pixels[0], 1);
  // Pixel 7 was encoded as 2, so 0 shows that it was not decoded. No transparent index is declared
  // here, and the filler is 0.
  EXPECT_EQ(pixels[7], 0);
}

TEST(GifReader, InterlacedRowsComeInFourPasses) {
  // Rows 0, 2, 1 of a 2x3 frame are stored in this order.
  const Bytes file = GifBuilder()
                         .header(2, 3, 2)
                         .descriptor(0, 0, 2, 3, 0x40)
                         .raw(stream({0, 0, 2, 2, 1, 1}, 2))
                         .trailer()
                         .bytes();
  TGIFImage image;
  image.loadFromBytes(file);
  EXPECT_EQ(indicesOf(image.toBitmap()), (std::vector<int>{0, 0, 1, 1, 2, 2}));

  // 1x10: passes give rows 0, 8 / 4 / 2, 6 / 1, 3, 5, 7, 9.
  const Bytes tall = GifBuilder()
                         .header(1, 10, 4)
                         .descriptor(0, 0, 1, 10, 0x40)
                         .raw(stream({0, 8, 4, 2, 6, 1, 3, 5, 7, 9}, 4))
                         .trailer()
                         .bytes();
  image.loadFromBytes(tall);
  // Each pixel's value is the number of the row it belongs to, so correct placing gives 0 to 9 in
  // order.
  EXPECT_EQ(indicesOf(image.toBitmap()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(GifReader, StreamWithoutLeadingClearCode) {
  // Codes start at 3 bits, one more than the minimum code size; 4 is clear, 5 is end and 6 is the
  // first free code. The decoder has to begin with a table ready for use, as no clear code comes
  // first.
  const Bytes file = GifBuilder()
                         .header(3, 1, 2)
                         .descriptor(0, 0, 3, 1)
                         .codes(2, {{1, 3}, {2, 3}, {6, 3}, {5, 3}})
                         .trailer()
                         .bytes();
  TGIFImage image;
  image.loadFromBytes(file);
  // 6 is the entry (1, 2) made by the second code; two pixels of it fit.
  EXPECT_EQ(indicesOf(image.toBitmap()), (std::vector<int>{1, 2, 1}));
}

TEST(GifReader, CodeBeyondTheNextFreeOneRepeatsThePreviousString) {
  // The classic case: code 6 read when 6 is the next free code.
  const Bytes file = GifBuilder()
                         .header(4, 1, 2)
                         .descriptor(0, 0, 4, 1)
                         .codes(2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}})
                         .trailer()
                         .bytes();
  TGIFImage image;
  image.loadFromBytes(file);
  // Code 6 isn't in the table yet when it is read. It stands for the previous string, 1, followed
  // by that string's first pixel, so it gives 1, 1. The end code then leaves the fourth pixel at
  // 0.
  EXPECT_EQ(indicesOf(image.toBitmap()), (std::vector<int>{1, 1, 1, 0}));
}

TEST(GifReader, FrameSmallerThanTheScreenLiesOnWhite) {
  const Bytes file =
      GifBuilder().header(4, 3, 2).descriptor(1, 1, 2, 1).raw(stream({1, 3}, 2)).trailer().bytes();
  TGIFImage image;
  image.loadFromBytes(file);
  const Bitmap bitmap = image.toBitmap();
  // The white around the frame comes from outside the file's colour table, and the result is not
  // an indexed bitmap, so the checks below use colours.
  EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::FormatDevice);
  ASSERT_EQ(bitmap.width(), 4);
  ASSERT_EQ(bitmap.height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      // The frame is 2 x 1 at (1, 1), so it covers just (1, 1) with index 1 and (2, 1) with index
      // 3.
      ColourValue expected = kWhite;
      if (y == 1 && x == 1) expected = makeColour(10, 11, 12);
      if (y == 1 && x == 2) expected = makeColour(30, 31, 32);
      EXPECT_EQ(bitmap.pixel(x, y), expected) << x << "," << y;
    }
  // A frame reaching past the screen is cut off.
  const Bytes past = GifBuilder()
                         .header(2, 2, 2)
                         .descriptor(1, 1, 3, 3)
                         .raw(stream({1, 1, 1, 1, 1, 1, 1, 1, 1}, 2))
                         .trailer()
                         .bytes();
  // The 3 x 3 frame starts at the last pixel of a 2 x 2 screen. Only its top left pixel lands on
  // the screen; the other eight must not be written anywhere.
  image.loadFromBytes(past);
  const Bitmap cut = image.toBitmap();
  EXPECT_EQ(cut.width(), 2);
  EXPECT_EQ(cut.pixel(1, 1), makeColour(10, 11, 12));
  EXPECT_EQ(cut.pixel(0, 1), kWhite);
}

TEST(GifReader, SeveralFramesAreCompositedAndTrailingCommentAddsAFrame) {
  const Bytes file = GifBuilder()
                         .header(2, 1, 2)
                         .descriptor(0, 0, 2, 1)
                         .raw(stream({1, 2}, 2))
                         .graphicControl(0, 0)
                         .descriptor(0, 0, 2, 1)
                         .raw(stream({3, 3}, 2))
                         .raw({0x21, 0xFE, 3, 'h', 'e', 'y', 0})
                         .trailer()
                         .bytes();
  TGIFImage image;
  image.loadFromBytes(file);
  // Extensions belong to the image that follows them. The trailing comment has none after it, so
  // it is kept on a third frame without pixels.
  ASSERT_EQ(image.frames().size(), 3u);
  EXPECT_FALSE(image.frames()[2]->hasImage());
  // The cast isn't checked at run time; it relies on the first extension of that frame being the
  // comment from the bytes above.
  const auto& comment = static_cast<const TGIFCommentExtension&>(*image.frames()[2]->extensions[0]);
  EXPECT_EQ(comment.lines, (std::vector<std::string>{"hey"}));
  // The two frames with pixels make an animation; the comment's frame none.
  const Bitmap picture = image.toBitmap();
  ASSERT_TRUE(picture.isAnimated());
  ASSERT_EQ(picture.animation()->frameCount(), 2);
  EXPECT_EQ(picture.pixel(0, 0), makeColour(10, 11, 12));
  EXPECT_EQ(picture.pixel(1, 0), makeColour(20, 21, 22));
  // The second frame covers the whole screen with index 3, so nothing of the first is left.
  EXPECT_EQ(frameOf(picture, 1).pixel(1, 0), makeColour(30, 31, 32));
}

TEST(GifReader, ExtensionsAreRead) {
  // The loop block has two data sub-blocks: id 1 with the count 5 in two bytes, and id 2 with the
  // buffer size 0x10 in four, low bytes first. The text extension starts with its 12 fixed bytes,
  // and only "hi" is text.
  const Bytes file = GifBuilder()
                         .header(1, 1, 1)
                         .raw({0x21, 0xFF, 11})
                         .text("NETSCAPE2.0")
                         .raw({3, 1, 5, 0, 5, 2, 0x10, 0, 0, 0, 0})
                         .raw({0x21, 0xFF, 11})
                         .text("XMP DataXMP")
                         .raw({2, 'a', 'b', 1, 'c', 0})
                         .raw({0x21, 0x01, 12, 0, 0, 0, 0, 1, 0, 1, 0, 8, 8, 0, 1, 2, 'h', 'i', 0})
                         .descriptor(0, 0, 1, 1)
                         .raw(stream({1}, 1))
                         .trailer()
                         .bytes();
  TGIFImage image;
  image.loadFromBytes(file);
  const auto& extensions = image.frames().front()->extensions;
  // All three stand before the descriptor and so belong to the first frame, in the order of the
  // file.
  ASSERT_EQ(extensions.size(), 3u);
  const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(extensions[0].get());
  ASSERT_NE(loop, nullptr);
  // This is the count as stored in the file; the Bitmap's loopCount, by contrast, counts showings
  // and would be one more.
  EXPECT_EQ(loop->loops, 5);
  EXPECT_EQ(loop->bufferSize, 0x10u);
  const auto* unknown = dynamic_cast<const TGIFUnknownAppExtension*>(extensions[1].get());
  ASSERT_NE(unknown, nullptr);
  // The sub-blocks keep their boundaries: two entries, not one joined "abc".
  EXPECT_EQ(unknown->blocks, (std::vector<TGIFBlock>{{'a', 'b'}, {'c'}}));
  const auto* text = dynamic_cast<const TGIFTextExtension*>(extensions[2].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->lines, (std::vector<std::string>{"hi"}));
}

// What a decoder can pass over does not refuse the file: an extension whose
// label it does not know (its sub-blocks skipped to their terminator, even
// when they hold bytes that look like blocks) and a screen of no size, where
// the frame gives the size.
TEST(GifReader, UnknownExtensionsAndScreensOfNoSizeOpen) {
  const Bytes pixels = stream({1, 2, 3, 0, 1, 2}, 2);
  // The first case hides the bytes that introduce an image (0x2C), a trailer (';') and an
  // extension (0x21) inside sub-blocks. A reader that searched for the next block instead of
  // following the lengths would stop or start at one of them.
  const struct {
    const char* name;
    Bytes file;
    int width, height;
    std::size_t extensions;
  } cases[] = {
      {"label 0x02 with sub-blocks",
       GifBuilder()
           .header(3, 2, 2)
           .raw({0x21, 0x02, 3, ',', ';', 0x21, 1, 0x2C, 0})
           .descriptor(0, 0, 3, 2)
           .raw(pixels)
           .trailer()
           .bytes(),
       3, 2, 0},
      {"label 0x7F without sub-blocks, then a comment",
       GifBuilder()
           .header(3, 2, 2)
           .raw({0x21, 0x7F, 0, 0x21, 0xFE, 1, 'x', 0})
           .descriptor(0, 0, 3, 2)
           .raw(pixels)
           .trailer()
           .bytes(),
       3, 2, 1},
      {"screen 0 x 0",
       GifBuilder().header(0, 0, 2).descriptor(0, 0, 3, 2).raw(pixels).trailer().bytes(), 3, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage image;
    ASSERT_NO_THROW(test::readGifBytes(image, c.file));
    ASSERT_EQ(image.frames().size(), 1u);
    // An unknown extension leaves no trace in the frame, so only the comment of the second case
    // counts.
    EXPECT_EQ(image.frames()[0]->extensions.size(), c.extensions);
    const Bitmap bitmap = image.toBitmap();
    EXPECT_EQ(bitmap.width(), c.width);
    EXPECT_EQ(bitmap.height(), c.height);
    EXPECT_EQ(indicesOf(bitmap), (std::vector<int>{1, 2, 3, 0, 1, 2}));
  }
}

TEST(GifReader, Refusals) {
  const Bytes image = stream({1}, 1);
  // Puts the extension in front of a valid frame, so that the expected message can only come from
  // the extension.
  auto withExtension = [&](const Bytes& extension) {
    return GifBuilder()
        .header(1, 1, 1)
        .raw(extension)
        .descriptor(0, 0, 1, 1)
        .raw(image)
        .trailer()
        .bytes();
  };
  // Three index bits make a table of 8 colours, or 24 bytes, and the file ends one byte short of
  // it.
  Bytes shortTable = GifBuilder().header(1, 1, 3).bytes();
  shortTable.resize(shortTable.size() - 1);
  Bytes shortDescriptor = GifBuilder().header(1, 1, 1).descriptor(0, 0, 1, 1).bytes();
  shortDescriptor.resize(shortDescriptor.size() - 2);
  // The loop sub-block claims 2 bytes, while the id and the count need 3.
  Bytes netscape = {0x21, 0xFF, 11};
  netscape.insert(netscape.end(),
                  {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 2, 1, 0, 0});
  // The lengths 9 and 12 agree with the data that follows, so the size itself is refused: an
  // application block has 11 bytes here.
  Bytes appSize9 = {0x21, 0xFF, 9, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 0};
  Bytes appSize12 = {0x21, 0xFF, 12, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 0};
  const struct {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"empty file", {}, "Premature end of data"},
      {"screen cut short", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, "Premature end of data"},
      {"global table cut short", shortTable, "Premature end of data"},
      {"descriptor cut short", shortDescriptor, "Premature end of data"},
      {"loop block too short", withExtension(netscape), "Invalid GIF data"},
      {"application block size 9", withExtension(appSize9),
       "Unsupported Application Extension block size"},
      {"application block size 12", withExtension(appSize12),
       "Unsupported Application Extension block size"},
      {"minimum code size 12",
       GifBuilder().header(1, 1, 1).descriptor(0, 0, 1, 1).raw({12, 1, 0, 0}).trailer().bytes(),
       "Unsupported LZW minimum code size"},
      {"no colour table",
       GifBuilder().header(1, 1, 0).descriptor(0, 0, 1, 1).raw(stream({0}, 1)).trailer().bytes(),
       "No global or local color table defined"},
  };
  // An accepted file would give an empty message, so this loop also catches a refusal that doesn't
  // happen.
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.file), c.message) << c.name;
}

TEST(GifReader, PrefixCyclesAreRefused) {
  // After clear: 1 (first), then 7 while 6 is the next free code: entry 6 =
  // (1, 1); previous is now 7, so entry 7 gets prefix 7: a self-reference.
  const Bytes selfCycle = GifBuilder()
                              .header(8, 1, 2)
                              .descriptor(0, 0, 8, 1)
                              .codes(2, {{4, 3}, {1, 3}, {7, 3}, {0, 3}, {7, 4}, {5, 4}})
                              .trailer()
                              .bytes();
  // The last code 7 leads to entry 7, whose prefix is 7 again. Expanding it would not come to an
  // end, so the decoder has to notice the loop and throw. The frame is 8 pixels wide so that it
  // isn't full before that code is read.
  EXPECT_EQ(errorOf(selfCycle), "Circular decoder table entry");
  // A two-entry cycle made through codes read beyond the next free one:
  // 11 = (13, 0), then 13 = (11, 0); reading 11 again follows 11, 13, 11, ...
  const Bytes longCycle =
      GifBuilder()
          .header(64, 1, 3)
          .descriptor(0, 0, 64, 1)
          .codes(3, {{8, 4}, {1, 4}, {13, 4}, {0, 4}, {11, 4}, {0, 4}, {11, 4}, {9, 4}})
          .trailer()
          .bytes();
  // A check for an entry that is its own prefix isn't enough here, because neither 11 nor 13
  // points at itself. The codes are all 4 bits wide, as the free codes stay below 16.
  EXPECT_EQ(errorOf(longCycle), "Circular decoder table entry");
}

TEST(GifReader, ToleratedDefectsGiveWarnings) {
  // One file serves two cases: the byte 0x99 is reported as an unknown block, and the file is then
  // also reported for its missing trailer.
  Bytes unknownBlock = GifBuilder()
                           .header(1, 1, 1)
                           .descriptor(0, 0, 1, 1)
                           .raw(stream({1}, 1))
                           .raw({0x99, 0x21, 0x02})
                           .bytes();
  // In the stray byte case 0x77 stands where the descriptor's 0x2C belongs, and the nine bytes
  // after it are a valid 1 x 1 descriptor.
  const struct {
    const char* name;
    Bytes file;
    const char* warning;
  } cases[] = {
      {"unknown block after the frame", unknownBlock, "Unknown GIF block type"},
      {"unknown block read as trailer", unknownBlock, "Invalid Image trailer"},
      {"stray byte after an extension",
       GifBuilder()
           .header(1, 1, 1)
           .graphicControl(0, 0)
           .raw({0x77, 0, 0, 0, 0, 1, 0, 1, 0, 0})
           .raw(stream({1}, 1))
           .trailer()
           .bytes(),
       "Invalid extension introducer"},
      {"short graphic control extension",
       GifBuilder().header(1, 1, 1).raw({0x21, 0xF9, 4, 1}).bytes(), "Premature end of data"},
      {"stream ends without end code",
       GifBuilder()
           .header(4, 1, 2)
           .descriptor(0, 0, 4, 1)
           .codes(2, {{4, 3}, {1, 3}})
           .trailer()
           .bytes(),
       "Decoder bit buffer under-run"},
  };
  for (const auto& c : cases) {
    TGIFImage image;
    // Declared outside the macro, because ASSERT_NO_THROW runs its statement in a block of its own
    // and the warnings are needed afterwards.
    test::ReadResult read;
    ASSERT_NO_THROW(read = test::readGifBytes(image, c.file)) << c.name;
    EXPECT_TRUE(contains(read.warnings, c.warning)) << c.name;
    // A warning goes with a result: even the file that ends inside a graphic control extension
    // keeps a frame.
    ASSERT_FALSE(image.frames().empty()) << c.name;
  }
}

// Codes left over after the last pixel: the rest of the data is skipped, so
// a later sub-block is not taken for an extension and the next frame is found.
TEST(GifReader, DataAfterTheLastPixelIsSkipped) {
  // Round brackets make this 0x21 = 33 bytes of value 2, not a list of two bytes. The single 0x21
  // written before it in the file is thus a correct sub-block length that looks like an extension
  // introducer.
  Bytes junk(0x21, 0x02);
  const Bytes file = GifBuilder()
                         .header(2, 1, 2)
                         .descriptor(0, 0, 2, 1)
                         .raw({2})
                         .raw(test::subBlocks(test::packCodes({{4, 3}, {1, 3}, {2, 3}}), false))
                         .raw({0x21})
                         .raw(junk)
                         .raw({0})
                         .descriptor(0, 0, 2, 1)
                         .raw(stream({3, 2}, 2))
                         .trailer()
                         .bytes();
  TGIFImage image;
  image.loadFromBytes(file);
  // Both frames are found only if the leftover sub-block is skipped by its length up to the
  // terminator.
  ASSERT_EQ(image.frames().size(), 2u);
  EXPECT_EQ(image.frames()[0]->pixels(), (Bytes{1, 2}));
  EXPECT_EQ(image.frames()[1]->pixels(), (Bytes{3, 2}));
}

TEST(GifReader, PixelLimitIsEnforcedBeforeAllocating) {
  const Bytes file = GifBuilder()
                         .header(1, 1, 1)
                         .descriptor(0, 0, 2000, 1000)
                         .raw(stream({1}, 1))
                         .trailer()
                         .bytes();
  TGIFImage image;
  // The limit of 1 << 20 is 1048576 pixels and the descriptor asks for 2000000. It has to be set
  // before loading, since the frame's pixels are allocated while the file is read.
  image.setPixelLimit(1 << 20);
  try {
    image.loadFromBytes(file);
    // Reached only if loading succeeds. The file holds data for a single pixel, which by itself
    // would not stop it from loading.
    FAIL() << "a 2-megapixel frame was allocated";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Failed to allocate memory for GIF DIB");
  }
}

TEST(GifReader, EmptyResults) {
  TGIFImage image;
  // Neither a screen size nor a frame gives the picture any extent, so the result is empty, not an
  // error.
  image.loadFromBytes(GifBuilder().header(0, 0, 1).trailer().bytes());
  EXPECT_TRUE(image.toBitmap().isEmpty());
  // Only a comment: an image-less frame on a 3x2 white screen.
  image.loadFromBytes(GifBuilder().header(3, 2, 1).raw({0x21, 0xFE, 0}).trailer().bytes());
  const Bitmap screen = image.toBitmap();
  EXPECT_EQ(screen.width(), 3);
  // The corner farthest from the origin shows that the white reaches over the whole screen.
  EXPECT_EQ(screen.pixel(2, 1), kWhite);
}

// Write, then read: the same indices and colours for every source layout.
TEST(GifReader, RoundTripOfWrittenFiles) {
  const Bytes noise = test::randomBytes(37 * 23 * 3, 11);
  std::vector<std::uint32_t> rgb, indices;
  // Each index is the red byte of the same pixel's noise, so the indexed sources can use up to 256
  // values.
  for (std::size_t i = 0; i < 37 * 23; ++i) {
    rgb.push_back(makeColour(noise[3 * i], noise[3 * i + 1], noise[3 * i + 2]));
    indices.push_back(noise[3 * i]);
  }
  Palette palette(256);
  for (int i = 0; i < 256; ++i)
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                            static_cast<std::uint8_t>(255 - i), 7};
  const Bitmap sources[] = {
      test::makeBitmap(PixelFormat::Format1Bit, 37, 23,
                       [&] {
                         // Works on a copy, as the full indices are needed again for the 8-bit
                         // source. The mask keeps each value inside the palette passed with it.
                         auto v = indices;
                         for (auto& x : v) x &= 1;
                         return v;
                       }(),
                       {palette[0], palette[1]}),
      test::makeBitmap(
          PixelFormat::Format4Bit, 37, 23,
          [&] {
            auto v = indices;
            for (auto& x : v) x &= 15;
            return v;
          }(),
          Palette(palette.begin(), palette.begin() + 16)),
      test::makeBitmap(PixelFormat::Format8Bit, 37, 23, indices, palette),
      test::makeBitmap(PixelFormat::Format24Bit, 37, 23, rgb),
  };
  for (const Bitmap& source : sources) {
    TGIFImage writer;
    writer.importBitmap(source);
    // A separate object reads the bytes, so nothing can be carried over from the writer except
    // through the file.
    TGIFImage reader;
    reader.loadFromBytes(writer.saveToBytes());
    const Bitmap read = reader.toBitmap();
    ASSERT_EQ(read.width(), 37);
    ASSERT_EQ(read.height(), 23);
    // The stored indices are compared as well as the colours, since two palette entries of one
    // colour could hide a wrong index.
    EXPECT_EQ(reader.frames().front()->pixels(), writer.frames().front()->pixels())
        << source.bitsPerPixel();
    // Colours: exact for indexed sources, the cube colour for 24 bits.
    const Bitmap expected = isIndexed(source.pixelFormat()) ? source : reduceToCube(source);
    EXPECT_EQ(test::rgbPixels(read), test::rgbPixels(expected)) << source.bitsPerPixel();
  }
}

}  // namespace
}  // namespace pixmend
