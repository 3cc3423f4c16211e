#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/bitmap.h"
#include "formats/png/png_chunk.h"
#include "formats/png/png_stream.h"

namespace pixmend {

using TPNGList = std::vector<std::unique_ptr<TChunk>>;

// A PNG image held as its ordered list of chunks, for the time of one read
// or write.
class TPNGObject {
 public:
  TPNGObject() { resetGammaMaps(); }
  TPNGObject(const TPNGObject&) = delete;
  TPNGObject& operator=(const TPNGObject&) = delete;

  // Replaces the content by the PNG image read from the stream; raises the
  // PNG errors. After a failure the object holds the chunks made so far.
  void readFromStream(PngInputStream& stream);
  // Writes the signature and every chunk in list order.
  void writeToStream(PngOutputStream& stream);
  // Rebuilds the chunk list from a bitmap, ready to be written.
  void assignFromBitmap(const Bitmap& bitmap);
  // The image as a Bitmap: indexed images keep their own palette and
  // indices, the others become Format24Bit; a colour key sets the
  // transparent colour. Needs a successful read.
  Bitmap toBitmap() const;

  // Destroys every chunk and resets the gamma maps to the identity.
  void clear();

  TPNGList& chunkList() { return chunkList_; }
  const TPNGList& chunkList() const { return chunkList_; }
  // The first chunk, which is the header after a successful read or assignment.
  TChunkIHDR* header() const;
  // The first chunk of class Chunk, or none.
  template <class Chunk>
  Chunk* findChunk() const {
    for (const auto& chunk : chunkList_)
      if (auto* found = dynamic_cast<Chunk*>(chunk.get())) return found;
    return nullptr;
  }

  std::array<std::uint8_t, 256> gammaMap{};
  std::array<std::uint8_t, 256> ungammaMap{};
  int interlaceSetting = 0;
  // Whether an ICC profile or the sRGB chunk describes the colours. Then
  // they follow it and a gAMA chunk is not applied on top (the PNG
  // standard's precedence); false again whenever the list is cleared.
  bool profileGoverns = false;

  // Called by an iCCP or sRGB chunk taken while reading: the pixels follow
  // it, so the gamma maps stay (or become again) the identity.
  void followColourSpaceChunk();

 private:
  void resetGammaMaps();

  TPNGList chunkList_;
};

inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47,
                                                              0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace pixmend
