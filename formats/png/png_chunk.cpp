#include "formats/png/png_chunk.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/out_of_memory.h"
#include "formats/png/png_errors.h"

namespace pixmend {

void TChunk::readPayload(PngInputStream& stream, std::uint32_t length) {
  // length checked against the bytes left by the caller
  withOutOfMemoryError([&] { payload_.resize(length); });
  std::uint8_t crc[4] = {};
  const bool complete = stream.read(payload_.data(), length) == length && stream.read(crc, 4) == 4;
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
  if (count > 0) stream.write(data, count);
  stream.write(tail, 4);
}

void TChunk::writeToStream(PngOutputStream& stream) {
  writeChunk(stream, chunkType_, payload_.data(), payload_.size());
}

bool TChunktIME::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  const auto& p = payload();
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
  const auto zero = std::find(p.begin(), p.end(), std::uint8_t{0});
  keyword.assign(p.begin(), zero);
  return zero == p.end() ? p.size() : static_cast<std::size_t>(zero - p.begin()) + 1;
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

struct InflateStream {
  z_stream z{};
  bool open = false;
  InflateStream() { open = inflateInit(&z) == Z_OK; }
  ~InflateStream() {
    if (open) inflateEnd(&z);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
};

}  // namespace

bool TChunkzTXt::readFromStream(PngInputStream& stream, const ChunkType&, std::uint32_t length) {
  readPayload(stream, length);
  const auto& p = payload();
  if (p.size() < 4) return true;
  std::size_t at = parseKeyword();
  if (at >= p.size() || p[at] != 0) return true;  // compression method other than deflate
  ++at;
  InflateStream inflater;
  if (!inflater.open) return true;
  z_stream& z = inflater.z;
  z.next_in = const_cast<Bytef*>(p.data() + at);
  z.avail_in = static_cast<uInt>(p.size() - at);
  std::string inflated;
  for (;;) {
    std::uint8_t step[256];
    z.next_out = step;
    z.avail_out = sizeof step;
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result < 0 || result == Z_NEED_DICT) return true;
    inflated.append(reinterpret_cast<const char*>(step), sizeof step - z.avail_out);
    if (result == Z_STREAM_END) break;
    if (inflated.size() > kMaxInflatedText) return true;
  }
  text = std::move(inflated);
  return true;
}

namespace {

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
    {chunkTypeOf("zTXt"), make<TChunkzTXt>},
};

}  // namespace

std::unique_ptr<TChunk> createChunk(TPNGObject& owner, const ChunkType& type) {
  for (const RegisteredChunk& r : kChunkRegistry)
    if (r.type == type) return r.create(owner);
  return std::make_unique<TChunk>(owner, type);
}

}  // namespace pixmend
