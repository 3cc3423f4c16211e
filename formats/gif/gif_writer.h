#pragma once

// The output side of a GIF code stream: codes packed least significant bit
// first into bytes, and the bytes collected into data sub-blocks.

#include <array>
#include <cstdint>
#include <vector>

namespace pixmend {

// Collects bytes into sub-blocks of at most 255 data bytes, each written
// whole to the output behind its length byte.
class TGIFWriter {
 public:
  explicit TGIFWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void put(std::uint8_t byte) {
    buffer_[++count_] = byte;
    if (count_ == 255) flush();
  }
  // Writes a partly filled sub-block; an empty one is never written.
  void flush();

 private:
  std::vector<std::uint8_t>& out_;
  std::array<std::uint8_t, 256> buffer_{};  // byte 0 is the length
  int count_ = 0;
};

// Packs codes of varying width into bytes for a TGIFWriter.
class GifCodePacker {
 public:
  explicit GifCodePacker(TGIFWriter& writer) : writer_(writer) {}

  void put(unsigned code, int width) {
    accumulator_ |= static_cast<std::uint32_t>(code) << pending_;
    pending_ += width;
    while (pending_ >= 8) {
      writer_.put(static_cast<std::uint8_t>(accumulator_));
      accumulator_ >>= 8;
      pending_ -= 8;
    }
  }
  // Emits the bits still pending as one last byte, its unused high bits 0.
  void finish();

 private:
  TGIFWriter& writer_;
  std::uint32_t accumulator_ = 0;
  int pending_ = 0;
};

}  // namespace pixmend
