#pragma once

// LZW decoding of one frame's image data, read straight from the file's
// data sub-blocks. The state is fixed: a 4096-entry table and a stack of
// pending pixels; nothing is allocated per code.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pixmend {

class TGIFImage;

class LzwDecoder {
 public:
  static constexpr int kTableSize = 4096;
  static constexpr int kStackSize = 8192;
  static constexpr int kMaxMinCodeSize = 11;

  // Decodes the sub-blocks starting at file[position]; minCodeSize was read
  // before them and is at most kMaxMinCodeSize. Warnings go to image.
  LzwDecoder(std::span<const std::uint8_t> file, std::size_t position, int minCodeSize,
             const TGIFImage& image);

  // Fills up to count pixels; fewer when the data ends (end code, end of the
  // sub-blocks or of the file). Throws on a circular table entry.
  std::size_t read(std::uint8_t* out, std::size_t count);
  // Skips the sub-blocks not read yet, through the zero-length one.
  void skipRest();
  // Where the data after the image data begins, once skipRest has run.
  std::size_t position() const { return position_; }

 private:
  static constexpr int kEnded = -1;

  int nextCode();
  bool fetchSubBlock();
  void reset();
  // Pushes the string of code onto the stack; gives its first pixel.
  std::uint8_t pushString(int code);

  std::span<const std::uint8_t> file_;
  std::size_t position_;
  const TGIFImage& image_;

  // The current sub-block's unread bytes.
  std::size_t blockPosition_ = 0;
  std::size_t blockLeft_ = 0;
  bool terminatorRead_ = false;
  bool dataEnded_ = false;
  bool finished_ = false;
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;

  int minCodeSize_;
  int clearCode_;
  int endCode_;
  int width_ = 0;
  int nextFree_ = 0;
  int previous_ = -1;
  bool afterClear_ = true;

  std::array<std::uint16_t, kTableSize> prefix_{};
  std::array<std::uint8_t, kTableSize> suffix_{};
  std::array<std::uint8_t, kStackSize> stack_{};
  int stackSize_ = 0;
};

}  // namespace pixmend
