#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixmend::test {

using Bytes = std::vector<std::uint8_t>;

// Builders for hand-made PNG streams.
Bytes pngSignature();
// A chunk with the correct CRC (or the CRC xor-ed with `crcError`).
Bytes pngChunk(const std::string& type, const Bytes& data, std::uint32_t crcError = 0);
Bytes ihdrData(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
               int interlace = 0, int compression = 0);
// zlib-compressed bytes (default level).
Bytes zlibCompress(const Bytes& raw);
// Signature, IHDR, the extra chunks, one IDAT of `raw` compressed, IEND.
Bytes pngStream(const Bytes& ihdr, const Bytes& raw, const Bytes& chunksBeforeData = {});
// The same with the compressed data split into IDAT chunks of `piece` bytes.
Bytes pngStreamSplit(const Bytes& ihdr, const Bytes& raw, std::size_t piece,
                     const Bytes& chunksBeforeData = {});
Bytes concat(std::initializer_list<Bytes> parts);
// Inflates a whole zlib stream; empty when it fails.
Bytes zlibInflate(const Bytes& compressed);

// A minimal EXIF block, big-endian TIFF with one entry: Orientation 6.
Bytes minimalExif();
// A small XMP packet with a non-ASCII title.
std::string smallXmp();

// One chunk of a stream, as the tests inspect what the writer produced.
struct ParsedChunk {
  std::string type;
  Bytes data;
  bool crcOk = false;
};
std::vector<ParsedChunk> parseChunks(const Bytes& stream);

}  // namespace pixmend::test
