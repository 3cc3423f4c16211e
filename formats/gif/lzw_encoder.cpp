#include "formats/gif/lzw_encoder.h"

namespace pixmend {

int THashTable::lookup(std::uint32_t key) const {
  const std::uint32_t wanted = key << 12;
  int h = firstProbe(key);
  // Probing visits each slot of the cycle at most once; the bound only
  // matters for a table whose probe cycle is full.
  for (int probes = 0; probes < kSize; ++probes) {
    const std::uint32_t slot = slots_[static_cast<std::size_t>(h)];
    if (isEmpty(slot)) return kNotFound;
    if ((slot & 0xFFFFF000u) == wanted) return static_cast<int>(slot & 0xFFF);
    h = nextProbe(h);
  }
  return kNotFound;
}

bool THashTable::insert(std::uint32_t key, int code) {
  int h = firstProbe(key);
  for (int probes = 0; probes < kSize; ++probes) {
    std::uint32_t& slot = slots_[static_cast<std::size_t>(h)];
    if (isEmpty(slot)) {
      slot = key << 12 | static_cast<std::uint32_t>(code);
      return true;
    }
    h = nextProbe(h);
  }
  return false;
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
  clearPending_ = true;
  emit(clearCode_);
  table_.clear();
  nextFree_ = clearCode_ + 2;
}

void TLZWEncoder::encode(const std::uint8_t* pixels, std::size_t count) {
  clear();
  if (count == 0) {
    emit(endCode_);
    return;
  }
  int prefix = *pixels++;
  for (std::size_t left = count - 1; left > 0; --left) {
    const std::uint8_t pixel = *pixels++;
    const std::uint32_t key = THashTable::keyOf(prefix, pixel);
    const int code = table_.lookup(key);
    if (code != THashTable::kNotFound) {
      prefix = code;
      continue;
    }
    emit(prefix);
    prefix = pixel;
    if (nextFree_ >= 4095 || !table_.insert(key, nextFree_)) {
      clear();
    } else {
      ++nextFree_;
    }
  }
  emit(prefix);
  emit(endCode_);
}

}  // namespace pixmend
