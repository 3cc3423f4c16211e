/*
 * Extends the current string pixel by pixel while the dictionary knows it; at the first unknown
 * extension it writes the string's code, enters the longer string and restarts from the pixel that
 * did not fit. Each step tries latestChild_ first, then the table. A new dictionary starts when
 * the codes run out or takeClassicSlot refuses an entry.
 */
#include "formats/gif/lzw_encoder.h"

namespace pixmend {

namespace {

// The classic table's probe: from slot h to h - (8009 - h), or to 8008 from
// 0, which is 2h mod 8009. Its cycles are the classes of the nonzero slots
// under doubling (2 has order 4004 mod 8009: two cycles of 4004 slots);
// slot 0 lies on no cycle and leads into the one of 8008.
int classicFirstProbe(std::uint32_t key) {
  return static_cast<int>((key ^ (key >> 4)) % THashTable::kSize);
}

// From 5000 the step gives 5000 - 3009 = 1991, which is 10000 mod 8009; from 1 it gives -8007,
// brought back to 2.
int classicNextProbe(int h) {
  const int next = h - (h == 0 ? 1 : THashTable::kSize - h);
  return next < 0 ? next + THashTable::kSize : next;
}

struct ClassicCycles {
  std::array<std::uint8_t, THashTable::kSize> cycleOf{};  // for slot 0, the cycle it leads into
  std::array<int, 2> size{};

  ClassicCycles() {
    constexpr std::uint8_t kUnset = 0xFF;
    cycleOf.fill(kUnset);
    int cycles = 0;
    for (int start = 1; start < THashTable::kSize; ++start) {
      if (cycleOf[static_cast<std::size_t>(start)] != kUnset) continue;
      for (int h = start; cycleOf[static_cast<std::size_t>(h)] == kUnset; h = classicNextProbe(h)) {
        cycleOf[static_cast<std::size_t>(h)] = static_cast<std::uint8_t>(cycles);
        ++size[static_cast<std::size_t>(cycles)];
      }
      ++cycles;
    }
    cycleOf[0] = cycleOf[static_cast<std::size_t>(classicNextProbe(0))];
  }
};

const ClassicCycles& classicCycles() {
  static const ClassicCycles cycles;
  return cycles;
}

}  // namespace

void THashTable::clear() {
  slots_.fill(kEmpty);
  classicZeroTaken_ = false;
  classicFree_ = classicCycles().size;
}

// Probes go round the whole cycle, so a key fits as long as one slot there is free; which one it
// gets does not matter. A refusal changes nothing.
bool THashTable::takeClassicSlot(std::uint32_t key) {
  const int h = classicFirstProbe(key);
  if (h == 0 && !classicZeroTaken_) {
    classicZeroTaken_ = true;
    return true;
  }
  int& free = classicFree_[classicCycles().cycleOf[static_cast<std::size_t>(h)]];
  if (free == 0) return false;
  --free;
  return true;
}

TLZWEncoder::TLZWEncoder(int minCodeSize, GifCodePacker& packer)
    : packer_(packer),
      minCodeSize_(minCodeSize),
      clearCode_(1 << minCodeSize),
      endCode_((1 << minCodeSize) + 1) {
  width_ = minCodeSize_ + 1;
  maxCode_ = (1 << width_) - 1;
}

void TLZWEncoder::clear() {
  // Set before emit(), so that the clear code goes out at the old width and the width drops to its
  // starting value right after it.
  clearPending_ = true;
  emit(clearCode_);
  table_.clear();
  latestChild_.fill(0);
  nextFree_ = clearCode_ + 2;
}

void TLZWEncoder::encode(const std::uint8_t* pixels, std::size_t count) {
  clear();
  if (count == 0) {
    emit(endCode_);
    return;
  }
  int prefix = *pixels++;
  const std::uint8_t* const end = pixels + (count - 1);
  while (pixels != end) {
    const std::uint8_t pixel = *pixels++;
    std::uint32_t& child = latestChild_[static_cast<std::size_t>(prefix)];
    // The + 1 keeps pixel 0 apart from an empty entry: its tag is 0x1000, not 0.
    const std::uint32_t tag = static_cast<std::uint32_t>(pixel + 1) << 12;
    if ((child & 0xFFFFF000u) == tag) {
      prefix = static_cast<int>(child & 0xFFF);
      continue;
    }
    const std::uint32_t key = THashTable::keyOf(prefix, pixel);
    const std::size_t at = table_.find(key);
    if (table_.holds(at)) {
      const int code = table_.codeAt(at);
      child = tag | static_cast<std::uint32_t>(code);
      prefix = code;
      continue;
    }
    emit(prefix);
    prefix = pixel;
    // After a clear, child must stay 0, as its code would belong to the old dictionary; prefix
    // already holds the pixel that opens the next string.
    if (nextFree_ >= 4095 || !table_.insertAt(at, key, nextFree_)) {
      clear();
    } else {
      child = tag | static_cast<std::uint32_t>(nextFree_);
      ++nextFree_;
    }
  }
  emit(prefix);
  emit(endCode_);
}

}  // namespace pixmend
