/*
 * Builds PNG streams byte by byte for the tests and takes written streams apart again, using zlib
 * directly so that expected bytes do not depend on the library's own PNG code. The stream builders
 * deflate the raw rows, frame each piece with pngChunk and join the results; parseChunks goes the
 * other way and recomputes each CRC. Header values and row data are not validated, which is what
 * lets a test create broken files. No state is kept between calls.
 */
#include "formats/png/png_test_streams.h"

#include <zlib.h>

#include <stdexcept>

namespace pixmend::test {

namespace {

void putBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t getBigEndian(const std::uint8_t* p) {
  // Each byte is widened before the shift, so a first byte of 0x80 or more does not run into the
  // sign bit of an int. The caller must make sure four bytes are there.
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

Bytes pngSignature() { return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}; }

Bytes pngChunk(const std::string& type, const Bytes& data, std::uint32_t crcError) {
  Bytes out;
  out.reserve(4 + type.size() + data.size() + 4);  // length, type, data, CRC
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the length. Exactly four type bytes are hashed,
  // so `type` must have four characters.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  // zlib's crc32 starts afresh when given a null pointer, which an empty vector may return, so the
  // call is skipped to keep the type's CRC.
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  putBigEndian(out, static_cast<std::uint32_t>(crc) ^ crcError);
  return out;
}

Bytes ihdrData(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
               int interlace, int compression) {
  Bytes out;
  putBigEndian(out, width);
  putBigEndian(out, height);
  // Five single bytes complete the 13 of an IHDR; the fixed 0 is the filter method.
  for (int v : {bitDepth, colourType, compression, 0, interlace})
    out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

Bytes zlibCompress(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  // `size` goes in as the room available and comes back as the length used, which the resize then
  // applies.
  if (compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
    throw std::runtime_error("compress failed");
  out.resize(size);
  return out;
}

Bytes zlibInflate(const Bytes& compressed) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  Bytes out;
  z.next_in = const_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  std::uint8_t buffer[4096];
  int result = Z_OK;
  // A stream cut short ends the loop as well: with no input left, inflate makes no progress and
  // returns an error instead of Z_OK.
  while (result == Z_OK) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
  }
  inflateEnd(&z);
  // Output gathered before an error is discarded. A valid stream of no bytes gives the same empty
  // result.
  return result == Z_STREAM_END ? out : Bytes{};
}

Bytes minimalExif() {
  return {'M',  'M',  0, 42, 0, 0, 0, 8,              // byte order, magic, first IFD
          0,    1,                                    // one entry
          0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, 6, 0, 0,  // Orientation, SHORT, 1: 6
          0,    0,    0, 0};                          // no next IFD
}

std::string smallXmp() { return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\xE6\xB9\x96</x:xmpmeta>"; }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes pngStream(const Bytes& ihdr, const Bytes& raw, const Bytes& chunksBeforeData) {
  return concat({pngSignature(), pngChunk("IHDR", ihdr), chunksBeforeData,
                 pngChunk("IDAT", zlibCompress(raw)), pngChunk("IEND", {})});
}

Bytes pngStreamSplit(const Bytes& ihdr, const Bytes& raw, std::size_t piece,
                     const Bytes& chunksBeforeData) {
  const Bytes compressed = zlibCompress(raw);
  Bytes out = concat({pngSignature(), pngChunk("IHDR", ihdr), chunksBeforeData});
  // With 11 compressed bytes and a piece of 4, the chunks hold 4, 4 and 3 bytes. `piece` must be
  // above zero, or the position never advances.
  for (std::size_t at = 0; at < compressed.size(); at += piece) {
    const std::size_t end = std::min(compressed.size(), at + piece);
    const Bytes part(compressed.begin() + static_cast<std::ptrdiff_t>(at),
                     compressed.begin() + static_cast<std::ptrdiff_t>(end));
    const Bytes chunk = pngChunk("IDAT", part);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  const Bytes end = pngChunk("IEND", {});
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

std::vector<ParsedChunk> parseChunks(const Bytes& stream) {
  std::vector<ParsedChunk> chunks;
  // Skips the signature without comparing it.
  std::size_t at = 8;
  while (at + 12 <= stream.size()) {
    const std::uint32_t length = getBigEndian(stream.data() + at);
    // A chunk that claims more than the stream holds ends the walk; the chunks before it are still
    // returned. The 12 stands for length, type and CRC.
    if (at + 12 + length > stream.size()) break;
    ParsedChunk chunk;
    chunk.type.assign(stream.begin() + static_cast<std::ptrdiff_t>(at + 4),
                      stream.begin() + static_cast<std::ptrdiff_t>(at + 8));
    chunk.data.assign(stream.begin() + static_cast<std::ptrdiff_t>(at + 8),
                      stream.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    uLong crc = crc32(0, stream.data() + at + 4, 4);
    if (length > 0) crc = crc32(crc, chunk.data.data(), length);
    chunk.crcOk = static_cast<std::uint32_t>(crc) == getBigEndian(stream.data() + at + 8 + length);
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  return chunks;
}

}  // namespace pixmend::test
