#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pixmend {

// One block of pixel memory, owned and move-only.
//
// Blocks of kLargePixelBlock bytes and more come straight from the kernel,
// aligned to 2 MiB and marked for transparent huge pages, and a freed one is
// kept for the next block that fits it: on the machines the program runs on,
// the first touch of fresh 4 KiB pages costs far more than writing the pixels
// (about 200 ms for one 24-megapixel photo), while huge pages or a block
// touched before cost a few milliseconds. Smaller blocks come from the heap.
// The contents of a new block are undefined.
class PixelMemory {
 public:
  static constexpr std::size_t kLargePixelBlock = std::size_t{4} << 20;

  PixelMemory() = default;
  // Throws OutOfMemoryError when the block cannot be had.
  explicit PixelMemory(std::size_t size);
  PixelMemory(PixelMemory&& other) noexcept;
  PixelMemory& operator=(PixelMemory&& other) noexcept;
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;
  ~PixelMemory();

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Freed large blocks kept for reuse, and the bytes they hold.
  static std::size_t cachedBlocks();
  static std::size_t cachedBytes();
  // Gives the kept blocks back to the system.
  static void releaseCache();
  // Gives back the oldest kept blocks until at most `bytes` stay kept.
  static void trimCache(std::size_t bytes);

 private:
  void release() noexcept;

  std::unique_ptr<std::uint8_t[]> heap_;  // a small block
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // of a mapped block; 0 for a heap block
};

}  // namespace pixmend
