/*
 * Decodes the LZW stream of one GIF image into pixel indices on demand. read pulls codes through
 * nextCode, which refills its bits from the sub-blocks that fetchSubBlock steps through;
 * pushString spells each code's string onto a stack that read then empties. Stack, bits and table
 * persist between calls, so an image can be read in pieces of any size.
 */
#include "formats/gif/lzw_decoder.h"

#include <algorithm>

#include "formats/gif/gif_image.h"

namespace pixmend {

namespace {
// Marks the first pixel of a string, where pushString stops.
constexpr std::uint16_t kNoPrefix = 0xFFFF;
}

LzwDecoder::LzwDecoder(std::span<const std::uint8_t> file, std::size_t position, int minCodeSize,
                       const TGIFImage& image)
    : file_(file),
      position_(position),
      image_(image),
      minCodeSize_(minCodeSize),
      clearCode_(1 << minCodeSize),
      endCode_((1 << minCodeSize) + 1) {
  for (int code = 0; code < clearCode_; ++code) {
    prefix_[static_cast<std::size_t>(code)] = kNoPrefix;
    suffix_[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(code);
  }
  reset();
}

// Forgets all strings but the single-pixel ones. For a minimum size of 8, clear is 256, end is
// 257, width_ returns to 9 and the first free entry is 258. Pending bits are kept, as the next
// code follows directly.
void LzwDecoder::reset() {
  std::fill(prefix_.begin() + clearCode_, prefix_.end(), kNoPrefix);
  std::fill(suffix_.begin() + clearCode_, suffix_.end(), std::uint8_t{0});
  width_ = minCodeSize_ + 1;
  nextFree_ = clearCode_ + 2;
  afterClear_ = true;
}

bool LzwDecoder::fetchSubBlock() {
  if (terminatorRead_ || dataEnded_) return false;
  if (position_ >= file_.size()) {
    dataEnded_ = true;
    return false;
  }
  const std::size_t length = file_[position_++];
  if (length == 0) {
    terminatorRead_ = true;
    return false;
  }
  const std::size_t available = file_.size() - position_;
  // A block cut short by the end of the file is reported, and the bytes that exist are still
  // decoded.
  if (length > available) image_.warn(kGifPrematureEnd);
  blockPosition_ = position_;
  blockLeft_ = std::min(length, available);
  position_ += blockLeft_;
  return true;
}

int LzwDecoder::nextCode() {
  while (bitCount_ < width_) {
    if (blockLeft_ == 0 && !fetchSubBlock()) {
      if (terminatorRead_) image_.warn(kGifBitBufferUnderrun);
      return kEnded;
    }
    // A block whose length byte was the last byte of the file is fetched with nothing in it; the
    // next fetch then reports the end.
    if (blockLeft_ == 0) continue;
    bits_ |= static_cast<std::uint32_t>(file_[blockPosition_++]) << bitCount_;
    bitCount_ += 8;
    --blockLeft_;
  }
  // Codes start at the low bits and may span sub-blocks. At width 9, bytes 00 03 form 0x300: the
  // code is 256, and 7 bits with value 1 remain.
  const int code = static_cast<int>(bits_ & ((1u << width_) - 1));
  bits_ >>= width_;
  bitCount_ -= width_;
  return code;
}

// Follows the prefix links from the last pixel to the first, so popping the stack yields the
// string in order. Returns the first pixel, which read needs for the new table entry.
std::uint8_t LzwDecoder::pushString(int code) {
  // A valid chain is shorter than the table; a longer one is a cycle, which
  // a damaged stream can build through codes read beyond the next free one.
  int length = 0;
  while (true) {
    if (length >= kTableSize) throw GIFException(kGifCircularTableEntry);
    const std::uint16_t prefix = prefix_[static_cast<std::size_t>(code)];
    if (prefix == code) throw GIFException(kGifCircularTableEntry);
    stack_[static_cast<std::size_t>(stackSize_++)] = suffix_[static_cast<std::size_t>(code)];
    ++length;
    if (prefix == kNoPrefix) return suffix_[static_cast<std::size_t>(code)];
    code = prefix;
  }
}

// A result below count means the stream ended early. A new code is fetched only once the stack is
// empty, so it never holds more than one string.
std::size_t LzwDecoder::read(std::uint8_t* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    if (stackSize_ > 0) {
      const std::size_t n = std::min(count - done, static_cast<std::size_t>(stackSize_));
      for (std::size_t i = 0; i < n; ++i)
        out[done + i] = stack_[static_cast<std::size_t>(--stackSize_)];
      done += n;
      continue;
    }
    if (finished_) break;
    const int code = nextCode();
    if (code == kEnded) {
      finished_ = true;
      break;
    }
    if (code == endCode_) {
      finished_ = true;
      skipRest();
      break;
    }
    if (code == clearCode_) {
      reset();
      continue;
    }
    // No entry is added here, as there is no previous string to extend since the clear.
    if (afterClear_) {
      // The first code after a clear stands for itself.
      afterClear_ = false;
      previous_ = code;
      out[done++] = static_cast<std::uint8_t>(code);
      continue;
    }
    std::uint8_t first;
    if (code >= nextFree_) {
      // The string of the previous code and its own first pixel: push that
      // pixel first so that it comes out last.
      const int mark = stackSize_++;
      // If the previous string is A B, the stack holds A, B, A from the bottom and pops as A B A.
      first = pushString(previous_);
      stack_[static_cast<std::size_t>(mark)] = first;
    } else {
      first = pushString(code);
    }
    // A full table stays as it is, and decoding goes on with it until a clear code.
    if (nextFree_ < kTableSize) {
      prefix_[static_cast<std::size_t>(nextFree_)] = static_cast<std::uint16_t>(previous_);
      suffix_[static_cast<std::size_t>(nextFree_)] = first;
      ++nextFree_;
      // Once entry 511 is filled, nextFree_ is 512 and codes grow from 9 to 10 bits. Growth stops
      // when the width covers the whole table.
      if (nextFree_ >= (1 << width_) && (1 << width_) < kTableSize) ++width_;
    }
    previous_ = code;
  }
  return done;
}

// Steps over the remaining sub-blocks by their lengths without decoding, leaving position_ just
// past the terminator or at the end of the file.
void LzwDecoder::skipRest() {
  blockLeft_ = 0;
  while (!terminatorRead_ && !dataEnded_) fetchSubBlock();
  finished_ = true;
}

}  // namespace pixmend
