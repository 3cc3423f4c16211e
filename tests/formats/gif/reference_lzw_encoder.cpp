/*
 * Turns palette indices into GIF image data in one pass: the table finds the longest run that
 * already has a code, the code is packed into bits, and the bytes are cut into sub-blocks. The
 * probe order is part of the result, because an entry the table refuses restarts the dictionary
 * and so changes the codes that follow.
 */
#include "reference_lzw_encoder.h"

#include <algorithm>
#include <array>

namespace pixmend::test {

namespace {

constexpr int kSize = 8009;

// Doubles h modulo 8009 for any slot but 0: 5 goes to 10, 5000 to 1991. Slot 0 goes to 8008 and is
// never reached again.
int nextProbe(int h) {
  const int next = h - (h == 0 ? 1 : kSize - h);
  return next < 0 ? next + kSize : next;
}

class Table {
 public:
  Table() { clear(); }
  // The top 20 bits of an empty slot match no key: prefixes stay below 4095, so keys end at
  // 0xFFEFF.
  void clear() { slots_.fill(0xFFFFFFFF); }
  int lookup(std::uint32_t key) const {
    int h = referenceFirstProbe(key);
    for (int probes = 0; probes < kSize; ++probes) {
      const std::uint32_t slot = slots_[static_cast<std::size_t>(h)];
      if ((slot >> 12) == 0xFFFFF) return -1;
      if ((slot >> 12) == key) return static_cast<int>(slot & 0xFFF);
      h = nextProbe(h);
    }
    return -1;
  }
  bool insert(std::uint32_t key, int code) {
    int h = referenceFirstProbe(key);
    // Probes stay on one cycle, so this can fail while the other has room. A duplicate key goes
    // unnoticed; the caller looks it up first.
    for (int probes = 0; probes < kSize; ++probes) {
      std::uint32_t& slot = slots_[static_cast<std::size_t>(h)];
      if ((slot >> 12) == 0xFFFFF) {
        slot = key << 12 | static_cast<std::uint32_t>(code);
        return true;
      }
      h = nextProbe(h);
    }
    return false;
  }

 private:
  std::array<std::uint32_t, kSize> slots_;
};

class Output {
 public:
  explicit Output(std::vector<std::uint8_t>& out) : out_(out) {}
  void putByte(std::uint8_t byte) {
    block_.push_back(byte);
    if (block_.size() == 255) flushBlock();
  }
  void putCode(unsigned code, int width) {
    // Up to 7 bits wait here and a code adds at most 12, so 32 are enough. Low bits go first:
    // codes 4 and 5 at width 3 make 0x2C.
    bits_ |= code << pending_;
    pending_ += width;
    while (pending_ >= 8) {
      putByte(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      pending_ -= 8;
    }
  }
  void finish() {
    if (pending_ > 0) putByte(static_cast<std::uint8_t>(bits_));
    flushBlock();
  }

 private:
  void flushBlock() {
    // A sub-block of length 0 would read as the terminator.
    if (block_.empty()) return;
    out_.push_back(static_cast<std::uint8_t>(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }
  std::vector<std::uint8_t>& out_;
  std::vector<std::uint8_t> block_;
  std::uint32_t bits_ = 0;
  int pending_ = 0;
};

}  // namespace

int referenceFirstProbe(std::uint32_t key) { return static_cast<int>((key ^ (key >> 4)) % kSize); }

int referenceProbeCycle(int slot) {
  // The slots reached from 1 by the probe form one cycle, the rest the other.
  static const std::array<std::uint8_t, kSize> cycle = [] {
    std::array<std::uint8_t, kSize> c{};
    c.fill(1);
    int h = 1;
    do {
      c[static_cast<std::size_t>(h)] = 0;
      h = nextProbe(h);
    } while (h != 1);
    c[0] = c[static_cast<std::size_t>(nextProbe(0))];
    return c;
  }();
  return cycle[static_cast<std::size_t>(slot)];
}

std::vector<std::uint8_t> referenceGifImageData(const std::uint8_t* pixels, std::size_t count,
                                                int bits) {
  const int minCodeSize = std::max(bits, 2);
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(minCodeSize)};
  Output output(out);
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  int width = minCodeSize + 1;
  int maxCode = (1 << width) - 1;
  int nextFree = clearCode + 2;
  bool clearPending = false;
  Table table;
  auto emit = [&](int code) {
    output.putCode(static_cast<unsigned>(code), width);
    if (clearPending) {
      // The clear code itself went out at the old width; the next code is short again.
      width = minCodeSize + 1;
      maxCode = (1 << width) - 1;
      clearPending = false;
    } else if (nextFree > maxCode) {
      // With 2-bit pixels the third code after a clear finds nextFree 8 above 7, so the fourth is
      // 4 bits wide. The limit of 4096 is never passed, which keeps 12 the widest.
      ++width;
      maxCode = width >= 12 ? 4096 : (1 << width) - 1;
    }
  };
  auto clear = [&] {
    clearPending = true;
    emit(clearCode);
    table.clear();
    nextFree = clearCode + 2;
  };
  clear();
  if (count > 0) {
    int prefix = pixels[0];
    for (std::size_t i = 1; i < count; ++i) {
      const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | pixels[i];
      const int code = table.lookup(key);
      if (code >= 0) {
        prefix = code;
        continue;
      }
      emit(prefix);
      prefix = pixels[i];
      // The refused pair is dropped, but its pixel is already the new prefix, so no pixel is lost.
      if (nextFree >= 4095 || !table.insert(key, nextFree))
        clear();
      else
        ++nextFree;
    }
    emit(prefix);
  }
  emit(endCode);
  output.finish();
  out.push_back(0);
  return out;
}

}  // namespace pixmend::test
