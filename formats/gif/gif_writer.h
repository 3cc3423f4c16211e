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
  // Four bytes, the low byte first.
  void putFour(std::uint32_t bytes) {
    if (count_ > 251) {
      for (int i = 0; i < 4; ++i) put(static_cast<std::uint8_t>(bytes >> (8 * i)));
      return;
    }
    for (int i = 0; i < 4; ++i)
      buffer_[count_ + 1 + i] = static_cast<std::uint8_t>(bytes >> (8 * i));
    count_ += 4;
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

  // The bytes go out four at a time, as soon as 32 bits are pending.
  void put(unsigned code, int width) {
    accumulator_ |= static_cast<std::uint64_t>(code) << pending_;
    pending_ += width;
    if (pending_ >= 32) {
      writer_.putFour(static_cast<std::uint32_t>(accumulator_));
      accumulator_ >>= 32;
      pending_ -= 32;
    }
  }
  // Emits the bits still pending, the last byte's unused high bits 0.
  void finish();

 private:
  TGIFWriter& writer_;
  std::uint64_t accumulator_ = 0;
  int pending_ = 0;
};

}  // namespace pixmend
