#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "formats/jpeg/libjpeg.h"

namespace pixmend {

// A libjpeg data source that reads one block of memory. A stream that ends
// early gets an end-of-image marker (with libjpeg's warning, which our error
// manager drops), so a truncated file decodes as far as it goes.
class JpegMemorySource {
 public:
  explicit JpegMemorySource(std::span<const std::uint8_t> data);
  JpegMemorySource(const JpegMemorySource&) = delete;
  JpegMemorySource& operator=(const JpegMemorySource&) = delete;

  // Makes this the source of info; this object must outlive the reading.
  void attach(j_decompress_ptr info);

 private:
  static void initSource(j_decompress_ptr info);
  static boolean fillInputBuffer(j_decompress_ptr info);
  static void skipInputData(j_decompress_ptr info, long count);
  static void termSource(j_decompress_ptr info);

  jpeg_source_mgr manager_{};
  std::span<const std::uint8_t> data_;
};

}  // namespace pixmend
