#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/colour.h"
#include "formats/png/png_image.h"
#include "formats/png/png_stream.h"

namespace pixmend {

class TPNGObject;

// The four letters of a chunk type, as they stand in the stream.
using ChunkType = std::array<char, 4>;

constexpr ChunkType chunkTypeOf(std::string_view letters) {
  return {letters[0], letters[1], letters[2], letters[3]};
}
// Critical chunks have an upper-case first letter (bit 5 clear).
constexpr bool isCritical(const ChunkType& type) { return (type[0] & 0x20) == 0; }

// One chunk of a PNG stream. Classes of their own parse their payload after
// reading it and may rebuild it before writing; other types stay generic
// TChunk objects holding their raw payload.
class TChunk {
 public:
  TChunk(TPNGObject& owner, const ChunkType& type) : owner_(&owner), chunkType_(type) {}
  virtual ~TChunk() = default;
  TChunk(const TChunk&) = delete;
  TChunk& operator=(const TChunk&) = delete;

  const ChunkType& chunkType() const { return chunkType_; }
  std::string typeName() const { return std::string(chunkType_.data(), 4); }
  const std::vector<std::uint8_t>& payload() const { return payload_; }
  void setPayload(std::vector<std::uint8_t> payload) { payload_ = std::move(payload); }
  TPNGObject& owner() const { return *owner_; }

  // Reads the data and CRC that follow the type field (length checked by the
  // caller against the bytes left) and parses them; a CRC mismatch raises
  // EPngInvalidCRC. Returns success.
  virtual bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length);
  // Writes length, type, payload and CRC.
  virtual void writeToStream(PngOutputStream& stream);

 protected:
  // The base step of reading: payload and CRC check.
  void readPayload(PngInputStream& stream, std::uint32_t length);

 private:
  TPNGObject* owner_;
  ChunkType chunkType_;
  std::vector<std::uint8_t> payload_;
};

// Writes one chunk in the stream frame: length, type, data, CRC.
void writeChunk(PngOutputStream& stream, const ChunkType& type, const std::uint8_t* data,
                std::size_t count);

// The field of a payload that starts at `at` and ends with a zero byte;
// moves `at` past that zero. nullopt when no zero byte ends it.
std::optional<std::string> readZeroTerminated(std::span<const std::uint8_t> payload,
                                              std::size_t& at);

class TChunkIEND : public TChunk {
 public:
  explicit TChunkIEND(TPNGObject& owner) : TChunk(owner, chunkTypeOf("IEND")) {}
};

// The header: its fields and the picture it prepares.
class TChunkIHDR : public TChunk {
 public:
  explicit TChunkIHDR(TPNGObject& owner) : TChunk(owner, chunkTypeOf("IHDR")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;
  void writeToStream(PngOutputStream& stream) override;

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 0;
  std::uint8_t colourType = 0;
  std::uint8_t compressionMethod = 0;
  std::uint8_t filterMethod = 0;
  std::uint8_t interlaceMethod = 0;
  PngDecodedImage decodedImage;

  // Sets up decodedImage for the header fields: bitCount, indexed flag,
  // pixel block and alpha plane. OutOfMemoryError when they cannot be had.
  void prepareImage();
};

// Stands for all the image data of the stream; its payload stays empty.
class TChunkIDAT : public TChunk {
 public:
  explicit TChunkIDAT(TPNGObject& owner) : TChunk(owner, chunkTypeOf("IDAT")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;
  void writeToStream(PngOutputStream& stream) override;
};

class TChunkPLTE : public TChunk {
 public:
  explicit TChunkPLTE(TPNGObject& owner) : TChunk(owner, chunkTypeOf("PLTE")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;
  void writeToStream(PngOutputStream& stream) override;

  int entryCount = 0;
};

class TChunkgAMA : public TChunk {
 public:
  explicit TChunkgAMA(TPNGObject& owner) : TChunk(owner, chunkTypeOf("gAMA")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;
  // The payload as a 32-bit big-endian number.
  std::uint32_t value() const;
};

class TChunktRNS : public TChunk {
 public:
  explicit TChunktRNS(TPNGObject& owner) : TChunk(owner, chunkTypeOf("tRNS")) { alpha.fill(255); }
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;

  std::array<std::uint8_t, 256> alpha{};
  bool singleKey = false;
  ColourValue colourKey = kBlack;
};

class TChunktIME : public TChunk {
 public:
  explicit TChunktIME(TPNGObject& owner) : TChunk(owner, chunkTypeOf("tIME")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;

  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
};

class TChunktEXt : public TChunk {
 public:
  explicit TChunktEXt(TPNGObject& owner) : TChunk(owner, chunkTypeOf("tEXt")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;

  std::string keyword;
  std::string text;

 protected:
  TChunktEXt(TPNGObject& owner, const ChunkType& type) : TChunk(owner, type) {}
  // The keyword up to the first zero byte (or the end); returns where the
  // byte after that zero stands.
  std::size_t parseKeyword();
};

class TChunkzTXt : public TChunktEXt {
 public:
  explicit TChunkzTXt(TPNGObject& owner) : TChunktEXt(owner, chunkTypeOf("zTXt")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;
};

// International text: UTF-8, compressed or not, with a language tag and the
// keyword translated. A text that cannot be had (damaged, an unknown
// compression method, fields without their zero bytes) is kept empty.
class TChunkiTXt : public TChunktEXt {
 public:
  explicit TChunkiTXt(TPNGObject& owner) : TChunktEXt(owner, chunkTypeOf("iTXt")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;

  bool compressed = false;
  std::string languageTag;
  std::string translatedKeyword;
};

// An embedded ICC profile. The profile is taken only when it can describe
// this picture: it inflates to a sane size, the colour engine opens it, its
// colour space is the image's (grey for grey images, RGB for the others), it
// is the stream's first and it stands before PLTE and IDAT, as the PNG
// standard places it. Otherwise the chunk is ignored and the picture reads
// as if it were absent.
class TChunkiCCP : public TChunk {
 public:
  explicit TChunkiCCP(TPNGObject& owner) : TChunk(owner, chunkTypeOf("iCCP")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;

  std::string profileName;
  // The inflated profile; empty when the chunk is ignored.
  std::vector<std::uint8_t> profile;
};

// The pixels are sRGB, what untagged pictures are taken to be as well.
class TChunksRGB : public TChunk {
 public:
  explicit TChunksRGB(TPNGObject& owner) : TChunk(owner, chunkTypeOf("sRGB")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;

  // 0 to 3 as the standard numbers them; -1 when the chunk is ignored
  // (damaged, or placed after PLTE or IDAT).
  int renderingIntent = -1;
};

// The photo's EXIF data, a TIFF structure from its byte-order mark on.
class TChunkeXIf : public TChunk {
 public:
  explicit TChunkeXIf(TPNGObject& owner) : TChunk(owner, chunkTypeOf("eXIf")) {}
  bool readFromStream(PngInputStream& stream, const ChunkType& type, std::uint32_t length) override;

  // Whether the payload is an EXIF block that opens; a damaged one is ignored.
  bool usable = false;
};

// The object of the registered class whose type is exactly `type`, else a
// generic TChunk of that type.
std::unique_ptr<TChunk> createChunk(TPNGObject& owner, const ChunkType& type);

}  // namespace pixmend
