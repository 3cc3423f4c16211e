#pragma once

// LZW compression of pixel indices into GIF codes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/gif/gif_writer.h"

namespace pixmend {

// The encoder's dictionary from (prefix code, pixel) to code: 8009 slots
// probed by halving the distance to the end of the table.
class THashTable {
 public:
  static constexpr int kSize = 8009;
  static constexpr int kNotFound = -1;

  THashTable() { clear(); }
  void clear() { slots_.fill(kEmpty); }

  // The code of key (prefix * 256 + pixel), or kNotFound.
  int lookup(std::uint32_t key) const;
  // Enters key -> code; false when no free slot is reachable from the key's
  // first probe (the caller then starts a new dictionary).
  bool insert(std::uint32_t key, int code);

  static std::uint32_t keyOf(int prefix, std::uint8_t pixel) {
    return static_cast<std::uint32_t>(prefix) << 8 | pixel;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  static int firstProbe(std::uint32_t key) { return static_cast<int>((key ^ (key >> 4)) % kSize); }
  static int nextProbe(int h) {
    const int next = h - (h == 0 ? 1 : kSize - h);
    return next < 0 ? next + kSize : next;
  }
  static bool isEmpty(std::uint32_t slot) { return (slot >> 12) == 0xFFFFF; }

  std::array<std::uint32_t, kSize> slots_;
};

// Turns pixel indices into the code stream of one frame: the clear code,
// the codes, the end code. Codes are assigned up to 4094; the dictionary is
// cleared right after the code that would have assigned 4095.
class TLZWEncoder {
 public:
  // minCodeSize is the byte written before the stream (2 to 8).
  TLZWEncoder(int minCodeSize, GifCodePacker& packer);
  void encode(const std::uint8_t* pixels, std::size_t count);

 private:
  // Writes a code at the current width, then widens or resets the width.
  void emit(int code) {
    packer_.put(static_cast<unsigned>(code), width_);
    if (clearPending_) {
      width_ = minCodeSize_ + 1;
      maxCode_ = (1 << width_) - 1;
      clearPending_ = false;
    } else if (nextFree_ > maxCode_) {
      ++width_;
      maxCode_ = width_ >= 12 ? 4096 : (1 << width_) - 1;
    }
  }
  void clear();

  GifCodePacker& packer_;
  int minCodeSize_;
  int clearCode_;
  int endCode_;
  int width_ = 0;
  int maxCode_ = 0;
  int nextFree_ = 0;
  bool clearPending_ = false;
  THashTable table_;
};

}  // namespace pixmend
