#pragma once

// Builders for hand-made GIF files and code streams in tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "formats/gif/gif_encoder.h"
#include "formats/gif/gif_image.h"

namespace pixmend::test {

using Bytes = std::vector<std::uint8_t>;

// Codes of given widths packed least significant bit first.
inline Bytes packCodes(const std::vector<std::pair<int, int>>& codesAndWidths) {
  Bytes out;
  std::uint32_t accumulator = 0;
  int pending = 0;
  for (auto [code, width] : codesAndWidths) {
    accumulator |= static_cast<std::uint32_t>(code) << pending;
    pending += width;
    while (pending >= 8) {
      out.push_back(static_cast<std::uint8_t>(accumulator));
      accumulator >>= 8;
      pending -= 8;
    }
  }
  if (pending > 0) out.push_back(static_cast<std::uint8_t>(accumulator));
  return out;
}

// The code stream of pixels (minimum code size byte to terminator).
inline Bytes stream(const Bytes& pixels, int bits) {
  Bytes out;
  TGIFEncoder::encode(pixels.data(), pixels.size(), bits, 1 << bits, out);
  return out;
}

// Data as sub-blocks of at most 255 bytes followed by the terminator.
inline Bytes subBlocks(const Bytes& data, bool terminator = true) {
  Bytes out;
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  if (terminator) out.push_back(0);
  return out;
}

// Appends bytes; a GIF is assembled from pieces with it.
class GifBuilder {
 public:
  GifBuilder& raw(std::initializer_list<int> bytes) {
    for (int b : bytes) bytes_.push_back(static_cast<std::uint8_t>(b));
    return *this;
  }
  GifBuilder& raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  GifBuilder& text(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  GifBuilder& word(int value) { return raw({value & 0xFF, value >> 8 & 0xFF}); }
  // "GIF89a" and a screen with a global table of 2^bits grey entries (none for bits 0).
  GifBuilder& header(int width, int height, int bits, const std::string& signature = "GIF89a") {
    text(signature).word(width).word(height);
    raw({bits > 0 ? 0x80 | (bits - 1) : 0, 0, 0});
    for (int i = 0; i < (bits > 0 ? 1 << bits : 0); ++i) raw({i * 10, i * 10 + 1, i * 10 + 2});
    return *this;
  }
  GifBuilder& descriptor(int left, int top, int width, int height, int packed = 0) {
    raw({0x2C}).word(left).word(top).word(width).word(height);
    return raw({packed});
  }
  GifBuilder& graphicControl(int packed, int transparentIndex) {
    return raw({0x21, 0xF9, 4, packed, 0, 0, transparentIndex, 0});
  }
  // Minimum code size, then the codes as sub-blocks.
  GifBuilder& codes(int minCodeSize, const std::vector<std::pair<int, int>>& codesAndWidths) {
    raw({minCodeSize});
    return raw(subBlocks(packCodes(codesAndWidths)));
  }
  GifBuilder& trailer() { return raw({0x3B}); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Reads a GIF from memory, collecting the warnings.
struct ReadResult {
  std::vector<std::string> warnings;
};
inline ReadResult readGifBytes(TGIFImage& image, const Bytes& file) {
  ReadResult result;
  image.setWarningHandler([&](std::string_view w) { result.warnings.emplace_back(w); });
  image.loadFromBytes(file);
  image.setWarningHandler(nullptr);
  return result;
}

// The first frame's pixel indices as rows of text, for readable failures.
inline std::vector<int> indicesOf(const TGIFSubImage& frame) {
  return {frame.pixels().begin(), frame.pixels().end()};
}

}  // namespace pixmend::test
