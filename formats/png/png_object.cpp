#include "formats/png/png_object.h"

#include <algorithm>
#include <cstring>

#include "formats/png/png_errors.h"

namespace pixmend {

namespace {

// The PNG standard bounds chunk lengths to 2^31 - 1.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

}  // namespace

void TPNGObject::resetGammaMaps() {
  for (int i = 0; i < 256; ++i) {
    gammaMap[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    ungammaMap[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  }
}

void TPNGObject::clear() {
  chunkList_.clear();
  resetGammaMaps();
  profileGoverns = false;
}

void TPNGObject::followColourSpaceChunk() {
  profileGoverns = true;
  resetGammaMaps();
}

TChunkIHDR* TPNGObject::header() const {
  return chunkList_.empty() ? nullptr : dynamic_cast<TChunkIHDR*>(chunkList_.front().get());
}

void TPNGObject::readFromStream(PngInputStream& stream) {
  clear();
  std::uint8_t signature[8] = {};
  if (stream.read(signature, 8) != 8 ||
      !std::equal(kPngSignature.begin(), kPngSignature.end(), signature))
    throw EPNGInvalidFileHeader();
  bool imageDataSeen = false;
  bool first = true;
  for (;;) {
    std::uint8_t field[4];
    const std::size_t got = stream.read(field, 4);
    if (got == 0) throw EPngUnexpectedEnd();
    // A length cut short, a type cut short, or a length beyond what the
    // stream can hold all end the file unexpectedly.
    if (got < 4) throw EPngUnexpectedEnd();
    const std::uint32_t length = readBigEndian32(field);
    ChunkType type{};
    if (stream.read(reinterpret_cast<std::uint8_t*>(type.data()), 4) != 4)
      throw EPngUnexpectedEnd();
    if (length > kMaxChunkLength) throw EPngUnexpectedEnd();
    if (first && type != chunkTypeOf("IHDR")) throw EPNGIHDRNotFirst();
    first = false;
    const bool isImageData = type == chunkTypeOf("IDAT");
    if (type == chunkTypeOf("cHRM") || (isImageData && imageDataSeen)) {
      stream.skip(std::uint64_t{length} + 4);
      continue;
    }
    // The image data is read as it streams in; every other chunk is held
    // whole, so its length must fit in what is left (data and CRC).
    if (!isImageData && std::uint64_t{length} + 4 > stream.remaining()) throw EPngUnexpectedEnd();
    if (isImageData) imageDataSeen = true;
    chunkList_.push_back(createChunk(*this, type));
    TChunk& chunk = *chunkList_.back();
    if (typeid(chunk) == typeid(TChunk) && isCritical(type)) throw EPNGUnknownCriticalChunk();
    chunk.readFromStream(stream, type, length);
    if (type == chunkTypeOf("IEND")) break;
  }
  if (!imageDataSeen) throw EPNGNoImageData();
}

void TPNGObject::writeToStream(PngOutputStream& stream) {
  stream.write(kPngSignature.data(), kPngSignature.size());
  for (const auto& chunk : chunkList_) chunk->writeToStream(stream);
}

}  // namespace pixmend
