#pragma once

// LZW compression of pixel indices into GIF codes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/gif/gif_writer.h"

namespace pixmend {

// The encoder's dictionary from (prefix code, pixel) to code.
//
// The codes it gives are those of the classic table of 8009 slots, probed from
// (key xor (key >> 4)) mod 8009 by halving the distance to the end of the
// table: that table refuses an entry when every slot its probes can reach is
// taken, and the encoder then starts a new dictionary, so the refusals are
// part of the code stream. Lookups do not depend on where an entry sits, so
// the entries live in a larger table probed linearly from a multiplicative
// hash (fewer probes, no division, neighbouring slots), and the classic
// table is kept only as the number of entries on each of its probe cycles,
// which is all a refusal depends on.
class THashTable {
 public:
  static constexpr int kSize = 8009;  // slots of the classic table
  static constexpr int kNotFound = -1;

  THashTable() { clear(); }
  void clear();

  // The code of key (prefix * 256 + pixel), or kNotFound.
  int lookup(std::uint32_t key) const {
    const std::uint32_t slot = slots_[find(key)];
    return slot == kEmpty ? kNotFound : static_cast<int>(slot & 0xFFF);
  }
  // Enters key -> code for a key not in the table; false when the classic
  // table would find no free slot (the caller then starts a new dictionary).
  bool insert(std::uint32_t key, int code) { return insertAt(find(key), key, code); }

  // The slot that holds key, or the empty slot where key would go.
  std::size_t find(std::uint32_t key) const {
    const std::uint32_t wanted = key << 12;
    std::size_t h = (key * 0x9E3779B1u) >> (32 - kSlotBits);
    for (;;) {
      const std::uint32_t slot = slots_[h];
      // An empty slot never matches: keys stay below 4095 * 256.
      if ((slot & 0xFFFFF000u) == wanted || slot == kEmpty) return h;
      h = (h + 1) & (kSlots - 1);
    }
  }
  bool holds(std::size_t at) const { return slots_[at] != kEmpty; }
  int codeAt(std::size_t at) const { return static_cast<int>(slots_[at] & 0xFFF); }
  // insert() with the slot find() gave for key.
  bool insertAt(std::size_t at, std::uint32_t key, int code) {
    if (!takeClassicSlot(key)) return false;
    slots_[at] = key << 12 | static_cast<std::uint32_t>(code);
    return true;
  }

  static std::uint32_t keyOf(int prefix, std::uint8_t pixel) {
    return static_cast<std::uint32_t>(prefix) << 8 | pixel;
  }

 private:
  static constexpr int kSlotBits = 14;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

  bool takeClassicSlot(std::uint32_t key);

  std::array<std::uint32_t, kSlots> slots_;
  // The classic table: whether slot 0 is taken and the free slots left on
  // each probe cycle.
  bool classicZeroTaken_ = false;
  std::array<int, 2> classicFree_{};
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
  // The latest child of each code: (pixel + 1) << 12 | code, 0 for none. In
  // runs and repeated patterns the next pixel is most often that child's, and
  // one look here is cheaper than a probe of the table.
  std::array<std::uint32_t, 4096> latestChild_{};
};

}  // namespace pixmend
