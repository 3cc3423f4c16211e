/*
 * Reads and writes the common frame of PNG chunks, parses the time and text chunks, and maps chunk
 * types to their classes. The readFromStream methods first call readPayload, which stores the data
 * and checks the CRC, and the parsing ones then work on the stored payload. Content that does not
 * parse leaves fields at their defaults and still counts as read, whereas a wrong CRC or a stream
 * that ends early throws EPngInvalidCRC.
 */
#include "formats/png/png_chunk.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/out_of_memory.h"
#include "formats/png/png_errors.h"
#include "formats/png/png_zlib.h"

namespace pixmend {

void TChunk::readPayload(PngInputStream& stream, std::uint32_t length) {
  // length checked against the bytes left by the caller
  withOutOfMemoryError([&] { payload_.resize(length); });
  std::uint8_t crc[4] = {};
  // A short read of the data skips reading the CRC; complete is then false and the throw below
  // follows whatever the checksum gives.
  const bool complete = stream.read(payload_.data(), length) == length && stream.read(crc, 4) == 4;
  // The CRC covers the type letters and the data, not the length field.
  std::uint32_t computed = pngCrc(0, reinterpret_cast<const std::uint8_t*>(chunkType_.data()), 4);
  computed = pngCrc(computed, payload_.data(), payload_.size());
  if (!complete || computed != readBigEndian32(crc)) throw EPngInvalidCRC();
}

bool TChunk::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  return true;
}

void writeChunk(PngOutputStream& stream, const ChunkType& type, const std::uint8_t* data,
                std::size_t count) {
  std::uint8_t head[8];
  writeBigEndian32(head, static_cast<std::uint32_t>(count));
  std::memcpy(head + 4, type.data(), 4);
  std::uint32_t crc = pngCrc(0, head + 4, 4);
  crc = pngCrc(crc, data, count);
  std::uint8_t tail[4];
  writeBigEndian32(tail, crc);
  stream.write(head, 8);
  // An empty chunk such as IEND may come with a null data pointer; it is written as 12 bytes of
  // length, type and CRC.
  if (count > 0) stream.write(data, count);
  stream.write(tail, 4);
}

void TChunk::writeToStream(PngOutputStream& stream) {
  writeChunk(stream, chunkType_, payload_.data(), payload_.size());
}

bool TChunktIME::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  const auto& p = payload();
  // Another size leaves all fields 0. The year is big-endian: bytes 7 and 232 give 7 * 256 + 232 =
  // 2024.
  if (p.size() == 7) {
    year = static_cast<std::uint16_t>(p[0] << 8 | p[1]);
    month = p[2];
    day = p[3];
    hour = p[4];
    minute = p[5];
    second = p[6];
  }
  return true;
}

std::size_t TChunktEXt::parseKeyword() {
  const auto& p = payload();
  // For "Title", a zero and "Hi", the zero is at 5 and 6 is returned, where the text begins.
  // Without a zero the whole payload is the keyword and the returned position is its end, so the
  // text comes out empty.
  const auto zero = std::find(p.begin(), p.end(), std::uint8_t{0});
  keyword.assign(p.begin(), zero);
  return zero == p.end() ? p.size() : static_cast<std::size_t>(zero - p.begin()) + 1;
}

std::optional<std::string> readZeroTerminated(std::span<const std::uint8_t> payload,
                                              std::size_t& at) {
  // A start right at the end is allowed and finds no zero. On failure the position is left as it
  // was.
  if (at > payload.size()) return std::nullopt;
  const auto begin = payload.begin() + static_cast<std::ptrdiff_t>(at);
  const auto zero = std::find(begin, payload.end(), std::uint8_t{0});
  if (zero == payload.end()) return std::nullopt;
  std::string field(begin, zero);
  at = static_cast<std::size_t>(zero - payload.begin()) + 1;
  return field;
}

bool TChunktEXt::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  if (payload().size() > 2) {
    const std::size_t textStart = parseKeyword();
    text.assign(payload().begin() + static_cast<std::ptrdiff_t>(textStart), payload().end());
  }
  return true;
}

namespace {

// Texts are metadata: a compressed text that would inflate beyond this is
// taken as damaged rather than allowed to exhaust memory.
constexpr std::size_t kMaxInflatedText = std::size_t{16} << 20;

std::string textOf(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

bool TChunkzTXt::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  const auto& p = payload();
  if (p.size() < 4) return true;
  std::size_t at = parseKeyword();
  // The keyword has been stored by now and is kept even when the text cannot be read. The first
  // test also covers a payload without a zero byte, where there is no method byte to look at.
  if (at >= p.size() || p[at] != 0) return true;  // compression method other than deflate
  ++at;
  const auto inflated = inflateChunkData(std::span(p).subspan(at), kMaxInflatedText);
  if (inflated) text = textOf(*inflated);
  return true;
}

bool TChunkiTXt::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  const std::span<const std::uint8_t> p = payload();
  std::size_t at = 0;
  std::optional<std::string> key = readZeroTerminated(p, at);
  // The compression flag and method need two more bytes. Until they are known to be there the key
  // stays in a local, so a shorter payload leaves keyword empty.
  if (!key || at + 2 > p.size()) return true;
  keyword = std::move(*key);
  compressed = p[at] != 0;
  const std::uint8_t method = p[at + 1];
  at += 2;
  std::optional<std::string> language = readZeroTerminated(p, at);
  // If the language tag has no closing zero the position has not moved, so this search fails as
  // well and one test can cover both.
  std::optional<std::string> translated = readZeroTerminated(p, at);
  if (!language || !translated) return true;
  languageTag = std::move(*language);
  translatedKeyword = std::move(*translated);
  const std::span<const std::uint8_t> body = p.subspan(at);
  if (!compressed) {
    text.assign(body.begin(), body.end());
  } else if (method == 0) {
    if (const auto inflated = inflateChunkData(body, kMaxInflatedText)) text = textOf(*inflated);
  }
  return true;
}

namespace {

// Gives the classes a creation function of one common signature, so that the registry can hold
// plain function pointers.
template <class Chunk>
std::unique_ptr<TChunk> make(TPNGObject& owner) {
  return std::make_unique<Chunk>(owner);
}

struct RegisteredChunk {
  ChunkType type;
  std::unique_ptr<TChunk> (*create)(TPNGObject&);
};

// The chunk types with classes of their own, in order of registration.
const RegisteredChunk kChunkRegistry[] = {
    {chunkTypeOf("IEND"), make<TChunkIEND>}, {chunkTypeOf("IHDR"), make<TChunkIHDR>},
    {chunkTypeOf("IDAT"), make<TChunkIDAT>}, {chunkTypeOf("PLTE"), make<TChunkPLTE>},
    {chunkTypeOf("gAMA"), make<TChunkgAMA>}, {chunkTypeOf("tRNS"), make<TChunktRNS>},
    {chunkTypeOf("tIME"), make<TChunktIME>}, {chunkTypeOf("tEXt"), make<TChunktEXt>},
    {chunkTypeOf("zTXt"), make<TChunkzTXt>}, {chunkTypeOf("iTXt"), make<TChunkiTXt>},
    {chunkTypeOf("iCCP"), make<TChunkiCCP>}, {chunkTypeOf("sRGB"), make<TChunksRGB>},
    {chunkTypeOf("eXIf"), make<TChunkeXIf>},
};

}  // namespace

// Types are compared letter by letter, case included. A new chunk class takes effect here once it
// has a registry entry; until then its chunks are created as generic ones and their payload is not
// parsed.
std::unique_ptr<TChunk> createChunk(TPNGObject& owner, const ChunkType& type) {
  for (const RegisteredChunk& r : kChunkRegistry)
    if (r.type == type) return r.create(owner);
  return std::make_unique<TChunk>(owner, type);
}

}  // namespace pixmend
