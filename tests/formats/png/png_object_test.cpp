// The chunk model and the reading loop: framing, CRCs, the chunk classes and
// the errors of the stream layer.
#include "formats/png/png_object.h"

#include <gtest/gtest.h>

#include "formats/png/png_errors.h"
#include "formats/png/png_test_streams.h"

namespace pixmend {
namespace {

using test::Bytes;
using test::concat;
using test::ihdrData;
using test::pngChunk;
using test::pngSignature;
using test::pngStream;

// A 2 x 1 grey image at 8 bits, one unfiltered row.
const Bytes kGreyRow = {0, 10, 20};

void readInto(TPNGObject& png, const Bytes& bytes) {
  // Each call reads from the start of its own stream. An exception passes through to the caller,
  // whose object can then still be inspected.
  PngMemoryInputStream stream(bytes);
  png.readFromStream(stream);
}

std::vector<std::string> chunkTypes(const TPNGObject& png) {
  std::vector<std::string> types;
  for (const auto& chunk : png.chunkList()) types.push_back(chunk->typeName());
  return types;
}

TEST(PngObject, CrcIsThePngOne) {
  const std::uint8_t iend[] = {'I', 'E', 'N', 'D'};
  // IEND has no data, so its CRC covers the four type letters alone and is the same in every PNG
  // file.
  EXPECT_EQ(pngCrc(0, iend, 4), 0xAE426082u);
  // Continuing a CRC over a split gives the CRC of the whole.
  const std::uint8_t text[] = "123456789";
  // 0xCBF43926 is the usual check value of CRC-32 for the digits 1 to 9. The lengths 4 and 5 leave
  // out the literal's terminating zero.
  EXPECT_EQ(pngCrc(pngCrc(0, text, 4), text + 4, 5), 0xCBF43926u);
}

TEST(PngObject, WritesIendInTheStreamFrame) {
  TPNGObject png;
  // A lone IEND is enough for writing: no IHDR or image data is demanded, which lets the test look
  // at the framing by itself.
  png.chunkList().push_back(createChunk(png, chunkTypeOf("IEND")));
  PngMemoryOutputStream out;
  png.writeToStream(out);
  const Bytes expected =
      concat({pngSignature(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}});
  EXPECT_EQ(out.bytes(), expected);
}

TEST(PngObject, ChunkClassesComeFromTheRegistryByExactType) {
  TPNGObject png;
  EXPECT_NE(dynamic_cast<TChunkIHDR*>(createChunk(png, chunkTypeOf("IHDR")).get()), nullptr);
  EXPECT_NE(dynamic_cast<TChunkzTXt*>(createChunk(png, chunkTypeOf("zTXt")).get()), nullptr);
  // The zTXt class is also a tEXt class, so code that needs to tell the two apart has to look at
  // the type name and not at a cast.
  EXPECT_NE(dynamic_cast<TChunktEXt*>(createChunk(png, chunkTypeOf("zTXt")).get()), nullptr);
  const auto generic = createChunk(png, chunkTypeOf("Idat"));  // case matters
  // The named reference gives typeid a plain object to examine; it then reports the dynamic type.
  const TChunk& genericChunk = *generic;
  // A dynamic_cast to TChunk would succeed for every chunk class. Comparing type ids proves that
  // an unregistered type gets the base class itself.
  EXPECT_EQ(typeid(genericChunk), typeid(TChunk));
  EXPECT_EQ(generic->typeName(), "Idat");
  // The case of the first letter decides: upper case marks a critical chunk, lower case one a
  // reader may skip.
  EXPECT_TRUE(isCritical(chunkTypeOf("ABCD")));
  EXPECT_FALSE(isCritical(chunkTypeOf("pHYs")));
}

TEST(PngObject, SuccessfulReadKeepsChunksInFileOrderWithOneIdat) {
  const Bytes compressed = test::zlibCompress(kGreyRow);
  // The cuts at bytes 3 and 6 fall inside the zlib stream, so no piece can be inflated alone and
  // the reader has to carry its state from one IDAT to the next.
  const Bytes first(compressed.begin(), compressed.begin() + 3);
  const Bytes second(compressed.begin() + 3, compressed.begin() + 6);
  const Bytes third(compressed.begin() + 6, compressed.end());
  const Bytes file = concat({pngSignature(),
                             pngChunk("IHDR", ihdrData(2, 1, 8, 0)),
                             pngChunk("pHYs", {0, 0, 1, 0, 0, 0, 1, 0, 1}),
                             pngChunk("cHRM", Bytes(32, 7), 0xDEAD),  // skipped unchecked
                             pngChunk("tEXt", {'K', 'e', 'y', 0, 'v', 'a', 'l'}),
                             pngChunk("IDAT", first),
                             pngChunk("IDAT", second),
                             pngChunk("IDAT", third),
                             pngChunk("IEND", {}),
                             {'g', 'a', 'r', 'b', 'a', 'g', 'e'}});
  TPNGObject png;
  readInto(png, file);
  // The three IDAT chunks appear as one, cHRM leaves no entry, and the bytes after IEND are
  // neither read as a chunk nor reported as an error.
  EXPECT_EQ(chunkTypes(png), (std::vector<std::string>{"IHDR", "pHYs", "tEXt", "IDAT", "IEND"}));
  EXPECT_EQ(png.chunkList()[1]->payload(), (Bytes{0, 0, 1, 0, 0, 0, 1, 0, 1}));
  const auto* text = png.findChunk<TChunktEXt>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->keyword, "Key");
  EXPECT_EQ(text->text, "val");
  // Image data is consumed while reading and is not kept in the chunk, so the payload is empty
  // even after success.
  EXPECT_TRUE(png.findChunk<TChunkIDAT>()->payload().empty());
  EXPECT_EQ(png.header()->width, 2u);
}

template <class E>
void expectError(const Bytes& bytes) {
  // A new object for each case keeps chunks of one failed read out of the next. EXPECT_THROW also
  // accepts classes derived from E.
  TPNGObject png;
  EXPECT_THROW(readInto(png, bytes), E);
}

TEST(PngObject, StreamErrors) {
  // These three pieces are valid together, so each stream below fails for the one defect put into
  // it.
  const Bytes header = pngChunk("IHDR", ihdrData(2, 1, 8, 0));
  const Bytes data = pngChunk("IDAT", test::zlibCompress(kGreyRow));
  const Bytes end = pngChunk("IEND", {});
  Bytes damagedSignature = pngSignature();
  damagedSignature[4] = 0x0A;  // a CR/LF conversion
  // Signature and framing.
  expectError<EPNGInvalidFileHeader>(concat({damagedSignature, header, data, end}));
  // A stream too short for the signature counts as a wrong header, not as an unexpected end; the
  // latter starts only once all eight bytes have matched.
  expectError<EPNGInvalidFileHeader>({0x89, 'P', 'N'});
  expectError<EPngUnexpectedEnd>(pngSignature());
  expectError<EPngUnexpectedEnd>(concat({pngSignature(), header, data}));
  // A length field cut short, and a type field cut short.
  expectError<EPngUnexpectedEnd>(concat({pngSignature(), header, data, {0, 0}}));
  expectError<EPngUnexpectedEnd>(concat({pngSignature(), header, data, {0, 0, 0, 0, 'I', 'E'}}));
  // Lengths above 2^31 - 1 or beyond the end of the stream.
  expectError<EPngUnexpectedEnd>(
      concat({pngSignature(), header, {0x80, 0, 0, 0, 't', 'E', 'X', 't'}, end}));
  // The limit on lengths holds for IDAT too: 0x80000000 is one more than the allowed 2^31 - 1 and
  // is refused, while 0x7FFFFFFF in the next case passes and fails later.
  expectError<EPngUnexpectedEnd>(
      concat({pngSignature(), header, {0x80, 0, 0, 0, 'I', 'D', 'A', 'T'}}));
  // Image data is read as it comes: a file that ends inside it fails on the CRC.
  expectError<EPngInvalidCRC>(
      concat({pngSignature(), header, {0x7F, 0xFF, 0xFF, 0xFF, 'I', 'D', 'A', 'T'}}));
  // The length says 0x1000, which is 4096 bytes, but only two follow.
  expectError<EPngUnexpectedEnd>(
      concat({pngSignature(), header, {0, 0, 0x10, 0, 't', 'E', 'X', 't', 'a', 0}}));
  // Chunk order and kinds.
  expectError<EPNGIHDRNotFirst>(
      concat({pngSignature(), pngChunk("tEXt", {'a', 0, 'b'}), header, data, end}));
  // ABCD starts with a capital letter, so it is critical and cannot be skipped; its CRC is
  // correct, which rules that out as the cause.
  expectError<EPNGUnknownCriticalChunk>(
      concat({pngSignature(), header, pngChunk("ABCD", {1}), data, end}));
  expectError<EPNGNoImageData>(concat({pngSignature(), header, end}));
  // CRCs of kept chunks, but not of cHRM.
  expectError<EPngInvalidCRC>(
      concat({pngSignature(), header, pngChunk("tEXt", {'a', 0, 'b'}, 1), data, end}));
  // bKGD is optional, yet its CRC is checked, unlike that of cHRM: being optional does not exempt
  // a chunk.
  expectError<EPngInvalidCRC>(
      concat({pngSignature(), header, pngChunk("bKGD", {0, 1}, 1), data, end}));
  expectError<EPngInvalidCRC>(
      concat({pngSignature(), pngChunk("IHDR", ihdrData(2, 1, 8, 0), 4), data, end}));
  expectError<EPngInvalidCRC>(
      concat({pngSignature(), header, pngChunk("IDAT", test::zlibCompress(kGreyRow), 1), end}));
}

TEST(PngObject, FailedReadKeepsTheChunksMadeSoFar) {
  TPNGObject png;
  EXPECT_THROW(readInto(png, concat({pngSignature(), pngChunk("IHDR", ihdrData(2, 1, 8, 0)),
                                     pngChunk("ABCD", {1}), pngChunk("IEND", {})})),
               EPNGUnknownCriticalChunk);
  // The unknown chunk is added to the list before the error is thrown, and IEND after it is never
  // reached. Code that handles a failed read can therefore meet a partial list.
  EXPECT_EQ(chunkTypes(png), (std::vector<std::string>{"IHDR", "ABCD"}));
}

// The texts are compared exactly, including the CR/LF pairs and the space before "Description".
TEST(PngObject, ErrorMessages) {
  EXPECT_STREQ(
      EPNGIHDRNotFirst().what(),
      "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n"
      "(IHDR chunk is not the first)");
  // -3 is zlib's Z_DATA_ERROR; both its wording and its number appear in the message.
  EXPECT_STREQ(EPNGZLIBError(-3).what(),
               "Could not decompress the image because it contains invalid compressed data.\r\n"
               " Description: data error (-3)");
  EXPECT_STREQ(EPngError().what(), "There is no such palette entry.");
  EXPECT_STREQ(EPngInvalidCRC().what(),
               "This \"Portable Network Graphics\" image is not valid because it contains invalid "
               "pieces of data (crc error)");
  // Every class is one of the program's errors.
  EXPECT_NE(dynamic_cast<const Error*>(&static_cast<const std::exception&>(EPNGSizeExceeds())),
            nullptr);
}

Bytes textChunks(const Bytes& ztxt, const Bytes& time) {
  return concat({pngChunk("zTXt", ztxt), pngChunk("tIME", time)});
}

TEST(PngObject, TextAndTimeChunks) {
  std::string longText(1000, 'x');
  // Every seventh character is replaced, giving 'a' at 0, 'h' at 7 and 'o' at 14, so the text is
  // not one long run and a misplaced piece would show.
  for (std::size_t i = 0; i < longText.size(); i += 7)
    longText[i] = static_cast<char>('a' + i % 26);
  // The keyword, its zero byte and compression method 0; the deflated text follows.
  Bytes ztxt = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  const Bytes packed = test::zlibCompress(Bytes(longText.begin(), longText.end()));
  ztxt.insert(ztxt.end(), packed.begin(), packed.end());
  TPNGObject png;
  readInto(png, pngStream(ihdrData(2, 1, 8, 0), kGreyRow,
                          textChunks(ztxt, {0x07, 0xE3, 12, 31, 23, 59, 58})));
  const auto* z = png.findChunk<TChunkzTXt>();
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->keyword, "Comment");
  EXPECT_EQ(z->text, longText);
  const auto* t = png.findChunk<TChunktIME>();
  ASSERT_NE(t, nullptr);
  // The year is two bytes with the high one first: 0x07E3 is 7 * 256 + 227 = 2019.
  EXPECT_EQ(t->year, 2019);
  EXPECT_EQ((std::vector<int>{t->month, t->day, t->hour, t->minute, t->second}),
            (std::vector<int>{12, 31, 23, 59, 58}));

  // Compression method 1, damaged deflate data, a short tIME: all read, all empty.
  TPNGObject odd;
  // None of these chunks stops the read, since a fault in an optional text or time chunk only
  // empties its fields. The image data is intact.
  readInto(odd, pngStream(ihdrData(2, 1, 8, 0), kGreyRow,
                          concat({textChunks({'k', 0, 1, 0x78, 0x9C, 1}, {7, 0xE3, 1}),
                                  pngChunk("zTXt", {'k', 0, 0, 0x78, 0x9C, 0xFF, 0xFF}),
                                  pngChunk("tEXt", {'n', 'o', 'z', 'e', 'r', 'o'})})));
  EXPECT_EQ(odd.findChunk<TChunkzTXt>()->text, "");
  // The short chunk does hold the two bytes of 2019, but a tIME that is not complete is not used
  // in part.
  EXPECT_EQ(odd.findChunk<TChunktIME>()->year, 0);
  int texts = 0;
  for (const auto& chunk : odd.chunkList()) {
    // The type name is tested before the cast, so each static_cast meets the class it names. The
    // loop reaches both zTXt chunks, where findChunk returned a single one.
    if (chunk->typeName() == "zTXt") {
      EXPECT_EQ(static_cast<TChunkzTXt&>(*chunk).text, "");
    }
    if (chunk->typeName() == "tEXt") {
      ++texts;
      EXPECT_EQ(static_cast<TChunktEXt&>(*chunk).keyword, "nozero");  // ends at the payload's end
      EXPECT_EQ(static_cast<TChunktEXt&>(*chunk).text, "");
    }
  }
  // Proves that the loop met the tEXt chunk; otherwise its two checks could have been passed over
  // unnoticed.
  EXPECT_EQ(texts, 1);
}

}  // namespace
}  // namespace pixmend
