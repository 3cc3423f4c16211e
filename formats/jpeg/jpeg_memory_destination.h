#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "formats/jpeg/libjpeg.h"

namespace pixmend {

// A libjpeg data destination that builds the whole file in memory.
class JpegMemoryDestination {
 public:
  JpegMemoryDestination();
  JpegMemoryDestination(const JpegMemoryDestination&) = delete;
  JpegMemoryDestination& operator=(const JpegMemoryDestination&) = delete;

  // Makes this the destination of info; this object must outlive the writing.
  void attach(j_compress_ptr info);

  // The compressed bytes, complete once jpeg_finish_compress has returned.
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  struct Manager {
    jpeg_destination_mgr base;
    JpegMemoryDestination* owner;
  };

  static void initDestination(j_compress_ptr info);
  static boolean emptyOutputBuffer(j_compress_ptr info);
  static void termDestination(j_compress_ptr info);
  static JpegMemoryDestination& ownerOf(j_compress_ptr info);
  // Grows the block; false when memory runs out.
  bool grow(std::size_t size) noexcept;

  Manager manager_{};
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pixmend
